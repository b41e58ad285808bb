// vigilog-cli index end to end: the summary in text and JSON, a log that
// cannot be read, a file that is not an index, and kills at random moments.
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "index/index_fixture.h"
#include "support/cli_test.h"

namespace vigilog {
namespace {

using testing::Hash;
using testing::CliRun;
using testing::ServerLog;

// Every test writes its logs under the logs folder and keeps the index beside them, outside the
// config folder, unless it tests the default.
class CliIndexTest : public testing::CliTest {
 protected:
  std::string Db() const { return (dir_ / "index.sqlite").string(); }
  std::string Logs() const { return (dir_ / "logs").string(); }
  void SetUp() override {
    CliTest::SetUp();
    std::filesystem::create_directories(dir_ / "logs");
  }
};

// The first run reads both logs. The second sees the same files and reports them as unchanged with
// nothing read again.
TEST_F(CliIndexTest, SummaryTextThenJsonOfAnUnchangedRun) {
  Write("logs/a.log", ServerLog({{"Raven", Hash('a'), "1.2.3.4"}}));
  Write("logs/b.log", ServerLog({{"Wolf", Hash('a'), "5.6.7.8"}}));
  CliRun r = Cli({"index", Logs(), "--db", Db()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Прочитано логов: 2, без изменений: 0, удалено из индекса: 0, не "
            "прочитано: 0\n");
  r = Cli({"--json", "index", Logs(), "--db", Db()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out),
            nlohmann::json::parse(
                R"({"indexed": 0, "unchanged": 2, "removed": 0, "failed": []})"));
}

// Without --db the index is created as vigilog-index.sqlite in the config folder, and "seen" finds
// it there without --db as well.
TEST_F(CliIndexTest, DefaultDatabaseLivesInTheConfigurationFolder) {
  Write("logs/a.log", ServerLog({{"Raven", Hash('a'), "1.2.3.4"}}));
  ASSERT_EQ(Cli({"index", Logs()}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "config" / "vigilog-index.sqlite"));
  EXPECT_EQ(Cli({"seen", "Raven"}).status, 0);
}

// A file of 2048 'j' bytes is no database. Both commands must refuse it with status 1, and neither
// may overwrite or rebuild it, so its bytes stay as written.
TEST_F(CliIndexTest, NotAnIndexIsRefusedAndLeftAsItWas) {
  Write("logs/a.log", ServerLog({{"Raven", Hash('a'), "1.2.3.4"}}));
  const std::string junk(2048, 'j');
  Write("index.sqlite", junk);
  for (const auto& args : {std::vector<std::string>{"index", Logs(), "--db", Db()},
                           std::vector<std::string>{"seen", "Raven", "--db", Db()}}) {
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("повреждён или не является базой индекса"), std::string::npos)
        << r.err;
    EXPECT_EQ(testing::ReadBytes(dir_ / "index.sqlite"), junk);
  }
}

// A folder that does not exist fails with status 1 and names the folder, and "index" without a
// folder is wrong usage with 2.
TEST_F(CliIndexTest, MissingFolderAndWrongUsage) {
  CliRun r = Cli({"index", (dir_ / "nowhere").string(), "--db", Db()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nowhere"), std::string::npos) << r.err;
  EXPECT_EQ(Cli({"index"}).status, 2);
}

#ifndef _WIN32
// b.log is a symbolic link to a file that does not exist, so opening it fails while a.log is still
// read. The run exits with 1, and the JSON lists the failure with its path.
TEST_F(CliIndexTest, UnreadableLogIsSaidAndFailsTheRunButNotTheOthers) {
  Write("logs/a.log", ServerLog({{"Raven", Hash('a'), "1.2.3.4"}}));
  std::filesystem::create_symlink(dir_ / "away.log", dir_ / "logs" / "b.log");
  const CliRun r = Cli({"--json", "index", Logs(), "--db", Db()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("b.log"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("будет прочитан при следующем обновлении"), std::string::npos);
  const auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["indexed"], 1);
  ASSERT_EQ(doc["failed"].size(), 1u);
  EXPECT_NE(doc["failed"][0]["path"].get<std::string>().find("b.log"), std::string::npos);
}

// A run killed at any moment leaves an index that opens and answers, and the
// next run completes it.
TEST_F(CliIndexTest, KilledRunLeavesAUsableIndex) {
  // 3000 seats over six hashes and 200 addresses make each log large enough that a kill at the
  // chosen delays can land while the index is being written.
  std::vector<testing::Seat> seats;
  for (int i = 0; i < 3000; ++i) {
    seats.push_back({"P" + std::to_string(i), Hash('a' + i % 6),
                     "10.0." + std::to_string(i % 200) + ".1"});
  }
  for (int i = 0; i < 30; ++i) {
    // Only the first seat changes per log, so each log holds exactly one of the nicks Log0 to
    // Log29.
    seats[0].nick = "Log" + std::to_string(i);
    Write("logs/l" + std::to_string(i) + ".log", ServerLog(seats));
  }
  const std::string cli = std::string(VIGILOG_BIN_DIR) + "/vigilog-cli";
  for (int delay_ms : {3, 15, 40, 90, 160, 250}) {
    // The shell starts the CLI in the background, sleeps the delay in seconds, then kills it with
    // SIGKILL. The closing "true" makes the command succeed whether or not the process had already
    // ended.
    const std::string cmd = "'" + cli + "' --quiet index '" + Logs() + "' --db '" + Db() +
                            "' >/dev/null 2>&1 & pid=$!; sleep " +
                            std::to_string(delay_ms / 1000.0) +
                            "; kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null; true";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    if (!std::filesystem::exists(Db())) continue;  // killed before it began
    const CliRun seen = Cli({"--json", "seen", "--ip", "10.0.1.1", "--db", Db()});
    // An index killed before its first commit may still be empty.
    if (seen.status != 0) {
      EXPECT_NE(seen.err.find("пуст"), std::string::npos) << delay_ms << ": " << seen.err;
      continue;
    }
    EXPECT_NO_THROW(nlohmann::json::parse(seen.out)) << delay_ms;
  }
  // After the interrupted runs a full run must finish. Logs committed before a kill count as
  // unchanged and the rest are read, so the two counts add up to 30.
  const CliRun last = Cli({"--json", "index", Logs(), "--db", Db()});
  ASSERT_EQ(last.status, 0) << last.err;
  const auto doc = nlohmann::json::parse(last.out);
  EXPECT_EQ(doc["indexed"].get<int>() + doc["unchanged"].get<int>(), 30);
  // Log7 is in only one log, so exactly one nick with exactly one log shows that interrupted runs
  // left no duplicate rows.
  const auto seen = nlohmann::json::parse(Cli({"--json", "seen", "Log7", "--db", Db(), "--depth", "0"}).out);
  ASSERT_EQ(seen["nicks"].size(), 1u);
  EXPECT_EQ(seen["nicks"][0]["logs"].size(), 1u);
}
#endif

}  // namespace
}  // namespace vigilog
