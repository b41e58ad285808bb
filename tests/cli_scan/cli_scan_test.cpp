// vigilog-cli scan end to end: marks in order, counts per player, the shot
// skipped for a limit that is no number, and a log without a weapon table.
#include <nlohmann/json.hpp>

#include "shots/cli_fixture.h"

namespace vigilog::testing {
namespace {

using Json = nlohmann::ordered_json;

class CliScan : public ShotsCliTest {};

TEST_F(CliScan, MarksAndCountsWhateverTheSwitches) {
  ClearSkyTable(kClearSkyTable);
  Options("hlhit=0\r\nhlhim=0\r\n");
  const auto log = Write("server.log",
                         "'xrCore' build 3795, Sep 16 2008\r\n"
                         "Raven killed by Wolf_77 from mp_wpn_abc HT=1 "
                         "HIT=0.70 AP=0.10 HIM=50.00\r\n"
                         "Raven killed by Wolf_77 from mp_wpn_bad HT=1 "
                         "HIT=0.70 AP=0.10 HIM=50.00\r\n"
                         "Wolf_77 killed by Raven from mp_wpn_knife HT=1 "
                         "HIT=0.10 AP=0.10 HIM=50.00\r\n"
                         "Мишка killed by Raven from grenade_f1 HT=1 HIT=9.50 "
                         "AP=0.10 HIM=50.00\r\n");
  const CliRun r = Cli({"--json", "scan", log.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out), Json::parse(R"({
      "marks": ["hims=Wolf_77", "killer=Wolf_77", "killed=Raven", "hims=Wolf_77",
                "killer=Raven", "killed=Wolf_77"],
      "players": {"Wolf_77": {"killer": 1, "killed": 1, "hims": 2},
                  "Raven": {"killer": 1, "killed": 1, "hims": 0}},
      "skipped_shots": 1})"));
  // The unjudged shot is not passed over in silence.
  EXPECT_NE(r.err.find("1 выстрел"), std::string::npos) << r.err;

  const CliRun text = Cli({"scan", log.string()});
  EXPECT_EQ(
      text.out,
      "hims=Wolf_77\nkiller=Wolf_77\nkilled=Raven\nhims=Wolf_77\nkiller=Raven\n"
      "killed=Wolf_77\n");
}

TEST_F(CliScan, EmptyVictimOfDialect2IsMarkedButNotCounted) {
  ClearSkyTable(kClearSkyTable);
  const auto log =
      Write("server.log",
            "'xrCore' build 3795, Sep 16 2008\r\n"
            "Wolf_77 [mp_wpn_abc] Raven HP 0.70 DIST 1.00 K_AP 0.10\r\n");
  const CliRun r = Cli({"--json", "scan", log.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out),
            Json::parse(R"({"marks": ["killer=Wolf_77", "killed="],
      "players": {"Wolf_77": {"killer": 1, "killed": 0, "hims": 0}}, "skipped_shots": 0})"));
}

// The marks are written straight into the output, not through a JSON
// value: nicks that need escapes still come out byte for byte as the JSON
// library writes them, and the text output escapes them as every command does.
TEST_F(CliScan, NicksThatNeedEscapesAreWrittenAsTheLibraryWritesThem) {
  ClearSkyTable(kClearSkyTable);
  const std::string victim = "Q\"uote\\Back/\x01\x7f";
  const std::string killer = "Вася\x1b[31m\x1f";
  const auto log = Write("server.log",
                         "'xrCore' build 3795, Sep 16 2008\r\n" + victim +
                             " killed by " + killer +
                             " from mp_wpn_abc HT=1 HIT=0.70 AP=0.10 "
                             "HIM=50.00\r\n");
  const CliRun r = Cli({"--json", "scan", log.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json doc = Json::parse(r.out);
  EXPECT_EQ(doc["marks"], Json({"hims=" + killer, "killer=" + killer,
                                "killed=" + victim}));
  EXPECT_EQ(r.out, doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");

  const CliRun text = Cli({"scan", log.string()});
  EXPECT_EQ(text.out,
            "hims=Вася\\x1b[31m\\x1f\n"
            "killer=Вася\\x1b[31m\\x1f\n"
            "killed=Q\"uote\\Back/\\x01\\x7f\n");
}

TEST_F(CliScan, BuildWithoutTableGivesNoMarks) {
  Options("showgame=0\r\n");
  const auto log = Write("server.log",
                         "Raven killed by Wolf_77 from mp_wpn_abc HT=1 "
                         "HIT=0.70 AP=0.10 HIM=50.00\r\n");
  const CliRun r = Cli({"--json", "scan", log.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["marks"], Json::array());
  EXPECT_NE(r.err.find("нет таблицы"), std::string::npos) << r.err;

  // Chosen by --edition: Call of Pripyat, whose table file is missing here, so
  // every limit reads as "0".
  const CliRun cop = Cli({"--json", "--edition", "cop", "scan", log.string()});
  ASSERT_EQ(cop.status, 0) << cop.err;
  EXPECT_EQ(
      Json::parse(cop.out)["marks"],
      Json::parse(R"(["hims=Wolf_77", "killer=Wolf_77", "killed=Raven"])"));
}

// A table that reads as empty would let the scan mark every shot (or, with
// the table's own layout lost, nobody) without a word.
TEST_F(CliScan, UnreadableTableIsSaidOnStandardError) {
  const auto log = Write("server.log",
                         "'xrCore' build 3795, Sep 16 2008\r\n"
                         "Raven killed by Wolf_77 from mp_wpn_abc HT=1 "
                         "HIT=0.70 AP=0.10 HIM=50.00\r\n");
  std::string utf16;  // the table saved as UTF-16 without its mark
  for (char c : std::string(kClearSkyTable)) utf16 += {c, '\0'};
  CliTest::Write("config/SCSu.su", utf16);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"scan", log.string()},
        std::vector<std::string>{"--json", "scan", log.string()},
        std::vector<std::string>{"table", log.string(), "--all"}}) {
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "vigilog-cli: Таблица SCSu.su не читается\n") << args[0];
  }
  ClearSkyTable(kClearSkyTable);
  EXPECT_EQ(Cli({"scan", log.string()}).err, "");
}

}  // namespace
}  // namespace vigilog::testing
