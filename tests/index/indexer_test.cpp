// IndexFolder on real files: first run, unchanged run, changed, vanished and
// unreadable logs, the folder's depth, and a stop.
#include "index/indexer.h"

#include <gtest/gtest.h>

#include "index/index_fixture.h"
#include "index/index_store.h"
#include "index/seen.h"

namespace vigilog {
namespace {

using testing::Hash;
using testing::Seat;
using testing::ServerLog;

// Keeps the index in other_ and the logs in logs_, so the database file never sits in the folder
// being indexed and each test starts with no index.
class IndexerTest : public ::testing::Test {
 protected:
  // Indexes logs_ into db_ at the given depth; every path the failed callback reports is added to
  // told_, and the error text it also gets is dropped.
  IndexSummary Run(bool recursive = false) {
    IndexRequest r;
    r.dir = logs_.path();
    r.recursive = recursive;
    r.db_path = db_;
    r.failed = [this](const std::string& path, const std::string&) {
      told_.push_back(path);
    };
    return IndexFolder(r);
  }
  // Opens the index read-only and returns the nicks seen with exactly this IP at depth 1; the
  // expectations below show them ordered by nick.
  std::vector<std::string> Nicks(const std::string& ip) {
    IndexStore store(db_, IndexStore::Mode::kRead);
    std::vector<std::string> out;
    for (const SeenNick& n : FindSeen(store, {SeenKind::kIp, ip, 1}))
      out.push_back(n.nick);
    return out;
  }

  testing::TempDir logs_;
  testing::TempDir other_;
  // other_ must be declared before db_, because db_ is built from it when the fixture is
  // constructed.
  std::filesystem::path db_ = other_ / "index.sqlite";
  std::vector<std::string> told_;
};

TEST_F(IndexerTest, SecondRunReadsOnlyNewOrChangedLogsAndDropsVanishedOnes) {
  logs_.Write("a.log", ServerLog({{"Raven", Hash('a'), "1.2.3.4"}}));
  logs_.Write("b.txt", ServerLog({{"Wolf", Hash('b'), "1.2.3.4"}}));
  // notes.md holds a session too, yet only two logs are indexed and Ghost never shows, so only the
  // .log and .txt files are read.
  logs_.Write("notes.md", ServerLog({{"Ghost", Hash('c'), "1.2.3.4"}}));
  IndexSummary s = Run();
  EXPECT_EQ(s.indexed, 2);
  EXPECT_EQ(s.unchanged, 0);
  EXPECT_EQ(Nicks("1.2.3.4"), (std::vector<std::string>{"Raven", "Wolf"}));

  // With no file touched, both logs count as unchanged and none is read again.
  s = Run();
  EXPECT_EQ(s.indexed, 0);
  EXPECT_EQ(s.unchanged, 2);

  // A changed log is read again and replaces its rows; a vanished one goes.
  logs_.Write("a.log", ServerLog({{"Raven", Hash('a'), "9.9.9.9"},
                                  {"Crow", Hash('d'), "9.9.9.9"}}));
  std::filesystem::remove(logs_ / "b.txt");
  s = Run();
  EXPECT_EQ(s.indexed, 1);
  EXPECT_EQ(s.removed, 1);
  EXPECT_TRUE(Nicks("1.2.3.4").empty());
  EXPECT_EQ(Nicks("9.9.9.9"), (std::vector<std::string>{"Crow", "Raven"}));
}

TEST_F(IndexerTest, SubfoldersOnlyWithRecursiveAndKeptWithoutIt) {
  logs_.Write("a.log", ServerLog({{"Raven", Hash('a'), "1.2.3.4"}}));
  std::filesystem::create_directories(logs_ / "old");
  logs_.Write("old/b.log", ServerLog({{"Wolf", Hash('b'), "1.2.3.4"}}));
  EXPECT_EQ(Run(false).indexed, 1);
  // The recursive run reads only old/b.log, since a.log is unchanged since the first run.
  EXPECT_EQ(Run(true).indexed, 1);  // b.log only
  EXPECT_EQ(Nicks("1.2.3.4").size(), 2u);
  // A run without subfolders does not take their logs for vanished.
  const IndexSummary s = Run(false);
  EXPECT_EQ(s.removed, 0);
  EXPECT_EQ(s.unchanged, 1);
  EXPECT_EQ(Nicks("1.2.3.4").size(), 2u);
}

#ifndef _WIN32
TEST_F(IndexerTest, UnreadableLogIsNamedSkippedAndIndexedNextRun) {
  logs_.Write("a.log", ServerLog({{"Raven", Hash('a'), "1.2.3.4"}}));
  const auto target = other_ / "away.log";
  // The link points at a file that does not exist yet, so reading b.log fails while a.log is
  // indexed.
  std::filesystem::create_symlink(target, logs_ / "b.log");
  IndexSummary s = Run();
  EXPECT_EQ(s.indexed, 1);
  // The failure is reported twice: once in the summary, with the path and a non-empty error, and
  // once through the callback.
  ASSERT_EQ(s.failed.size(), 1u);
  EXPECT_NE(s.failed[0].path.find("b.log"), std::string::npos);
  EXPECT_FALSE(s.failed[0].error.empty());
  EXPECT_EQ(told_.size(), 1u);

  // Once the target exists, the next run indexes b.log and passes a.log by as unchanged, so a
  // failed log was not recorded as done.
  testing::WriteBytes(target, ServerLog({{"Wolf", Hash('b'), "1.2.3.4"}}));
  s = Run();
  EXPECT_EQ(s.indexed, 1);
  EXPECT_EQ(s.unchanged, 1);
  EXPECT_TRUE(s.failed.empty());
  EXPECT_EQ(Nicks("1.2.3.4").size(), 2u);
}
#endif

TEST_F(IndexerTest, StopEndsTheRunAndKeepsAUsableIndex) {
  for (int i = 0; i < 6; ++i) {
    logs_.Write("l" + std::to_string(i) + ".log",
                ServerLog({{"N" + std::to_string(i), Hash('a'), "1.2.3.4"}}));
  }
  // stop is already set when the run starts, so the run must report stopped and index fewer than
  // all six logs.
  std::atomic<bool> stop{true};
  IndexRequest r;
  r.dir = logs_.path();
  r.db_path = db_;
  r.stop = &stop;
  const IndexSummary s = IndexFolder(r);
  EXPECT_TRUE(s.stopped);
  EXPECT_LT(s.indexed, 6);
  // What the stopped run left answers, and the next run completes it.
  EXPECT_EQ(Nicks("1.2.3.4").size(), static_cast<std::size_t>(s.indexed));
  const IndexSummary next = Run();
  EXPECT_EQ(next.indexed + next.unchanged, 6);
  EXPECT_EQ(Nicks("1.2.3.4").size(), 6u);
}

TEST_F(IndexerTest, MissingFolderIsAnErrorAndMakesNoDatabase) {
  IndexRequest r;
  r.dir = logs_ / "no-such-folder";
  r.db_path = db_;
  // The folder is checked before the database is created, so the throw leaves no file at db_.
  EXPECT_THROW(IndexFolder(r), std::filesystem::filesystem_error);
  EXPECT_FALSE(std::filesystem::exists(db_));
}

TEST_F(IndexerTest, SecondIndexerIsToldBusyAndChangesNothing) {
  logs_.Write("a.log", ServerLog({{"Raven", Hash('a'), "1.2.3.4"}}));
  IndexStore first(db_, IndexStore::Mode::kWrite);
  first.BeginRun(100);
  IndexRequest r;
  r.dir = logs_.path();
  r.db_path = db_;
  // While first holds the write lock, IndexFolder with busy_ms of 50 throws kBusy instead of
  // indexing.
  r.busy_ms = 50;
  try {
    IndexFolder(r);
    ADD_FAILURE() << "the second indexer ran";
  } catch (const IndexError& e) {
    EXPECT_EQ(e.kind(), IndexErrorKind::kBusy);
  }
  first.EndRun();
  // The refused indexer wrote nothing; after the lock is released, a normal run indexes a.log.
  EXPECT_TRUE(Nicks("1.2.3.4").empty());
  EXPECT_EQ(Run().indexed, 1);
}

}  // namespace
}  // namespace vigilog
