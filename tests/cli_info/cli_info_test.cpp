// vigilog-cli info end to end: the built program on small fixture logs, its
// text and JSON output, the edition rules and the exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/memory_info.h"
#include "support/cli_test.h"
#include "text/cp1251.h"

namespace {

namespace fs = std::filesystem;

using vigilog::testing::CliRun;
using vigilog::testing::ReadBytes;

class CliInfoTest : public vigilog::testing::CliTest {};

// A Clear Sky log as a Windows server writes it: Windows-1251, CR LF.
std::string ClearSkyLog() {
  // The kill line has the "# srv: # - " prefix and a HIT/AP/HIM tail, and the nicks come from the
  // connected lines and the kill.
  return vigilog::Utf8ToCp1251(
      "'xrCore' build 3795, Sep 16 2008\r\n"
      "Raven connected\r\n"
      "Мишка connected\r\n"
      "# srv: # - Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 "
      "AP=0.10 "
      "HIM=120.00\r\n"
      "(name: Raven), (session id: 51) (hash: 0a1b), (ip: 10.0.0.7), (ping: "
      "45)\r\n"
      "Чат: Raven: привет\r\n"
      "Raven banned by admin\r\n"
      "Raven killed by Wolf_77 в голову\r\n");
}

// Has no 'xrCore' build line and ends lines with LF alone, so the edition must come from the flag
// or the settings.
const char* kNoBuildLog = "a killed by b HIT=0.5 HIM=1.0\n";

// The err check holds because the test redirects standard error to a file.
TEST_F(CliInfoTest, TextOutput) {
  const fs::path log = Write("server.log", ClearSkyLog());
  const CliRun r = Cli({"info", log.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no progress bar when standard error is no terminal
  EXPECT_EQ(r.out, "path: " + log.string() +
                       "\n"
                       "edition: Чистое Небо (build 3795)\n"
                       "game_build: 3795\n"
                       "kill_format: 3\n"
                       "signed: no\n"
                       "signature_date: \n"
                       "counts: kill 1, session 1, chat 1, ban 1, special 1\n"
                       "players: 3\n"
                       "  Raven\n"
                       "  Wolf_77\n"
                       "  Мишка\n");
}

// In JSON game_build comes before edition, the reverse of the text output, so the order is checked
// separately.
TEST_F(CliInfoTest, JsonHasTheContractFieldsInOrder) {
  const fs::path log = Write("server.log", ClearSkyLog());
  const CliRun r = Cli({"--json", "info", log.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto doc = nlohmann::ordered_json::parse(r.out);
  std::vector<std::string> keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "path", "game_build", "edition", "kill_format", "signed",
                      "signature_date", "counts", "players"}));
  EXPECT_EQ(doc["path"], log.string());
  EXPECT_EQ(doc["game_build"], 3795);
  EXPECT_EQ(doc["edition"], "Чистое Небо (build 3795)");
  EXPECT_EQ(doc["kill_format"], 3);
  EXPECT_EQ(doc["signed"], false);
  EXPECT_EQ(doc["signature_date"], "");
  EXPECT_EQ(
      doc["counts"],
      nlohmann::ordered_json::parse(
          R"({"kill": 1, "session": 1, "chat": 1, "ban": 1, "special": 1})"));
  // PlayerNames follows the user's collation; whatever the locale, all three
  // are there.
  EXPECT_EQ(doc["players"].size(), 3u);
}

// With more than one log the JSON is an array in argument order. b.txt has no kill lines, so its
// kill_format is 0 and its players list is empty.
TEST_F(CliInfoTest, SeveralLogsGiveAnArray) {
  const fs::path a = Write("a.log", ClearSkyLog());
  const fs::path b = Write("b.txt", "Raven connected\n");
  const CliRun r = Cli({"--json", "info", a.string(), b.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  ASSERT_TRUE(doc.is_array());
  ASSERT_EQ(doc.size(), 2u);
  EXPECT_EQ(doc[1]["kill_format"], 0);
  EXPECT_EQ(doc[1]["players"],
            nlohmann::json::array());  // no controller: list not shown
}

// The signed header replaces the build line. Its date is given with the "Дата создания:" caption
// before it.
TEST_F(CliInfoTest, SignedLog) {
  const fs::path log =
      Write("signed.log",
            "----- BEGIN STALKER LOG \\2024.05.01 12:30:45.123 -----\r\n"
            "b killed by Wolf [hash:0123456789abcdef0123456789abcdef] HIT=0.5 "
            "HIM=1.0\r\n"
            "(name: x), (session id: 1)\r\n");
  const CliRun r = Cli({"--json", "info", log.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["signed"], true);
  EXPECT_EQ(doc["signature_date"], "Дата создания:2024.05.01 12:30:45.123");
  EXPECT_EQ(doc["counts"]["session"],
            1);  // the identity line, not the session line
}

// The extension check is case-sensitive: '.TXT' is refused although '.txt' is accepted.
TEST_F(CliInfoTest, RefusedAndUnreadableLogsExitWithOne) {
  const fs::path wrong = Write("report.TXT", "Raven connected\n");
  CliRun r = Cli({"info", wrong.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(
      r.err.find("Выбранный файл имеет расширение '.TXT' и не является логом.\n"
                 "Выберите файл с расширением '.log' или '.txt'"),
      std::string::npos)
      << r.err;

  r = Cli({"info", (dir_ / "missing.log").string()});
  EXPECT_EQ(r.status, 1);
  // The missing-file message carries the system's own ENOENT text, so the check uses the same text
  // rather than a fixed string.
  EXPECT_NE(r.err.find(std::generic_category().message(ENOENT)),
            std::string::npos)
      << r.err;

  // One bad log among good ones: the good ones are still reported.
  const fs::path good = Write("good.log", ClearSkyLog());
  r = Cli({"--json", "info", good.string(), wrong.string()});
  EXPECT_EQ(r.status, 1);
  // The bad log makes the status 1, but the array still holds the good log's entry.
  EXPECT_EQ(nlohmann::json::parse(r.out).size(), 1u);
}

// A log larger than the memory is refused before it is read, with the
// status of a refused log: a sparse file of twice the available memory, no
// disk used (Wine wants the free space for it, so it is kept small).
TEST_F(CliInfoTest, ALogLargerThanTheMemoryIsRefused) {
  // The test is skipped when the platform gives no figure for available memory.
  const std::optional<std::uint64_t> available =
      vigilog::AvailableMemoryBytes();
  if (!available) GTEST_SKIP() << "the system says nothing of its memory";
  const std::uint64_t size = *available * 2;
  const fs::path huge = Write("huge.log", "");
  std::error_code ec;
  // resize_file makes a sparse file of twice the available memory without writing its bytes. The
  // test is skipped if the file system will not allow that size.
  fs::resize_file(huge, size, ec);
  if (ec) GTEST_SKIP() << "no room for a sparse file of " << size << " bytes: " << ec.message();
  // Both "info" and "scan" must refuse the file before reading it, with nothing on standard output
  // and the two-part message on standard error.
  for (const char* command : {"info", "scan"}) {
    const CliRun r = Cli({"--json", command, huge.string()});
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.out, "") << command;
    EXPECT_NE(r.err.find(": Лог слишком велик для памяти этого компьютера: "
                         "для него нужно около "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(".\nЛог не загружен. Закройте другие программы или "
                         "разделите лог на части.\n"),
              std::string::npos)
        << r.err;
  }
}

// Wrong usage covers a missing log, an edition name the CLI does not know, and an unknown option
// placed after the command.
TEST_F(CliInfoTest, WrongUsageExitsWithTwo) {
  EXPECT_EQ(Cli({"info"}).status, 2);
  EXPECT_EQ(
      Cli({"--edition", "stalker", "info", Write("a.log", "x\n").string()})
          .status,
      2);
  EXPECT_EQ(Cli({"info", "--bogus", Write("b.log", "x\n").string()}).status, 2);
}

// Each case sets the [options] body and extra flags, then checks the build and edition reported
// for the same log without a build line.
TEST_F(CliInfoTest, EditionOfALogWithoutBuildLine) {
  const fs::path log = Write("nobuild.log", kNoBuildLog);
  struct Case {
    const char* name;
    std::string options;  // body of [options]
    std::vector<std::string> args;
    int build;
    const char* edition;
    bool warns;
  };
  const Case cases[] = {
      // showgame is on by default: the CLI cannot ask, so it warns.
      {"default_settings", "", {}, 0, "Неизвестная игра (build 0)", true},
      {"edition_flag",
       "",
       {"--edition", "cs"},
       3795,
       "Чистое Небо (ручн. выб.)",
       false},
      {"default_edition",
       "showgame=0\r\ndefcop=1\r\n",
       {},
       3967,
       "Зов Припяти (ручн. выб.)",
       false},
      // --edition wins over the settings' default edition.
      {"flag_wins",
       "showgame=0\r\ndefcop=1\r\n",
       {"--edition", "soc"},
       3312,
       "Тень Чернобыля (ручн. выб.)",
       false},
  };
  for (const Case& c : cases) {
    Options(c.options);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--json", "info", log.string()});
    // The settings file is read before the run so the check below can prove the CLI left it as it
    // was.
    const std::string before = ReadBytes(dir_ / "config/options.ini");
    const CliRun r = Cli(args);
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["game_build"], c.build) << c.name;
    EXPECT_EQ(doc["edition"], c.edition) << c.name;
    // Only the default-settings case must mention --edition on standard error, and then in exactly
    // one line.
    EXPECT_EQ(r.err.find("--edition") != std::string::npos, c.warns)
        << c.name << r.err;
    if (c.warns) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(ReadBytes(dir_ / "config/options.ini"), before)
        << c.name;  // no setting changes
  }
}

// The log's own build line decides the edition even when --edition names another game.
TEST_F(CliInfoTest, BuildLineWinsOverTheEditionFlag) {
  const fs::path log = Write("server.log", ClearSkyLog());
  const CliRun r = Cli({"--json", "--edition", "soc", "info", log.string()});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(nlohmann::json::parse(r.out)["edition"],
            "Чистое Небо (build 3795)");
}

// An empty log still succeeds with kill_format 0 and no players.
TEST_F(CliInfoTest, EmptyAndBinaryLogs) {
  const fs::path empty = Write("empty.log", "");
  CliRun r = Cli({"--json", "info", empty.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["kill_format"], 0);
  EXPECT_EQ(doc["players"], nlohmann::json::array());

  std::string binary;
  // 70000 bytes made from a fixed formula give a repeatable binary file. The test only requires a
  // successful run whose output parses as JSON.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) % 256);
  r = Cli({"--json", "--quiet", "info", Write("binary.log", binary).string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NO_THROW(doc = nlohmann::json::parse(r.out));
}

}  // namespace
