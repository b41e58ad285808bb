// IndexStore: what opening says of files that are not this version's index,
// and that such files are left byte for byte as they were; the write lock.
#include "index/index_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/temp_dir.h"

namespace vigilog {
namespace {

using testing::ReadBytes;

// An SQLite file made by hand with `sql`.
void MakeDb(const std::filesystem::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

IndexErrorKind KindOpening(const std::filesystem::path& path,
                           IndexStore::Mode mode) {
  try {
    IndexStore store(path, mode);
  } catch (const IndexError& e) {
    EXPECT_NE(std::string(e.what()).find(path.filename().string()),
              std::string::npos)
        << e.what();
    return e.kind();
  }
  return IndexErrorKind::kOther;
}

TEST(IndexStoreTest, FilesThatAreNotThisVersionsIndexAreRefusedAndKept) {
  testing::TempDir dir;
  struct Case {
    const char* name;
    IndexErrorKind kind;
  };
  dir.Write("garbage.sqlite", std::string(4096, 'x'));
  MakeDb(dir / "newer.sqlite",
         "PRAGMA application_id=1449609592; PRAGMA user_version=7;"
         "CREATE TABLE future(x);");
  MakeDb(dir / "foreign.sqlite", "CREATE TABLE accounts(name TEXT);");
  for (const Case& c : {Case{"garbage.sqlite", IndexErrorKind::kCorrupt},
                        Case{"newer.sqlite", IndexErrorKind::kNewer},
                        Case{"foreign.sqlite", IndexErrorKind::kForeign}}) {
    const auto path = dir / c.name;
    const std::string before = ReadBytes(path);
    for (auto mode : {IndexStore::Mode::kWrite, IndexStore::Mode::kRead}) {
      EXPECT_EQ(KindOpening(path, mode), c.kind) << c.name;
    }
    EXPECT_EQ(ReadBytes(path), before) << c.name;
  }
}

TEST(IndexStoreTest, ReadingNeverCreatesAFile) {
  testing::TempDir dir;
  EXPECT_EQ(KindOpening(dir / "none.sqlite", IndexStore::Mode::kRead),
            IndexErrorKind::kMissing);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.sqlite"));
}

// An indexer killed while it creates the index leaves a journal that must be
// rolled back before the file can be read: a reader does that and finds the
// index empty, instead of failing on a read-only connection.
TEST(IndexStoreTest, ReadingRollsBackWhatAKilledWriterLeft) {
  testing::TempDir dir;
  const auto live = dir / "live.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(live.string().c_str(), &db), SQLITE_OK);
  // A page cache too small for the transaction: its pages reach the file.
  ASSERT_EQ(
      sqlite3_exec(db,
                   "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1;"
                   "BEGIN IMMEDIATE; PRAGMA user_version=1;"
                   "CREATE TABLE t(x);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + "
                   "1 FROM n WHERE i < 2000) "
                   "INSERT INTO t SELECT zeroblob(500) FROM n;",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  // The files as a process killed now would leave them.
  const auto killed = dir / "killed.sqlite";
  std::filesystem::copy_file(live, killed);
  std::filesystem::copy_file(dir / "live.sqlite-journal",
                             dir / "killed.sqlite-journal");
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(KindOpening(killed, IndexStore::Mode::kRead),
            IndexErrorKind::kMissing);
  EXPECT_FALSE(std::filesystem::exists(dir / "killed.sqlite-journal"));
}

TEST(IndexStoreTest, NewIndexReopensAndKeepsWhatWasPut) {
  testing::TempDir dir;
  const auto path = dir / "index.sqlite";
  {
    IndexStore store(path, IndexStore::Mode::kWrite);
    store.BeginRun(100);
    LogIdentities ids;
    ids.sightings.push_back({"Raven", std::string(32, 'a'), "1.2.3.4", 3, 9, 2});
    ids.players.push_back({"Raven", 5, 1, 0});
    store.PutLog({0, "/logs/a.log", 10, 20, 30}, ids);
    store.PutLog({0, "/logs/a.log", 11, 21, 31}, ids);  // replaces, not adds
    store.EndRun();
  }
  IndexStore store(path, IndexStore::Mode::kRead);
  const auto logs = store.Logs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].path, "/logs/a.log");
  EXPECT_EQ(logs[0].size, 11u);
  EXPECT_EQ(store.db().QueryInt("SELECT count(*) FROM sightings"), 1);
}

TEST(IndexStoreTest, SecondWriterIsToldBusyWhileReadersGoOn) {
  testing::TempDir dir;
  const auto path = dir / "index.sqlite";
  IndexStore first(path, IndexStore::Mode::kWrite);
  first.BeginRun(100);
  first.PutLog({0, "/logs/a.log", 1, 2, 3}, {});
  IndexStore second(path, IndexStore::Mode::kWrite);
  try {
    second.BeginRun(50);
    ADD_FAILURE() << "a second writer got the lock";
  } catch (const IndexError& e) {
    EXPECT_EQ(e.kind(), IndexErrorKind::kBusy);
    EXPECT_NE(std::string(e.what()).find("занята"), std::string::npos);
  }
  IndexStore reader(path, IndexStore::Mode::kRead);
  EXPECT_EQ(reader.Logs().size(), 1u);  // the committed log
  first.EndRun();
  second.BeginRun(50);  // free again
  second.EndRun();
}

}  // namespace
}  // namespace vigilog
