// vigilog-cli table end to end: the real loading pass, weapon table file and
// options through the built program; JSON and text as the CLI contract says.
#include <nlohmann/json.hpp>

#include "shots/cli_fixture.h"

namespace vigilog::testing {
namespace {

using Json = nlohmann::ordered_json;

// SetUp writes the weapon table and a log of three kills: Wolf_77 kills Raven, Raven kills
// Wolf_77, and Raven kills Мишка with a grenade.
class CliTable : public ShotsCliTest {
 protected:
  void SetUp() override {
    ShotsCliTest::SetUp();
    ClearSkyTable(kClearSkyTable);
    log_ = Write("server.log",
                 "'xrCore' build 3795, Sep 16 2008\r\n"
                 "Raven killed by Wolf_77 from mp_wpn_abc HT=3 BT=1 HIT=0.65 "
                 "AP=0.10 HIM=50.00\r\n"
                 "Wolf_77 killed by Raven from mp_wpn_abc HT=2 BT=1 HIT=0.50 "
                 "AP=0.10 HIM=50.00\r\n"
                 "Мишка killed by Raven from grenade_f1 HT=1 BT=1 HIT=0.50 "
                 "AP=0.10 HIM=50.00\r\n");
  }
  // Runs "--json table <log>" with the given extra arguments, checks status 0 and the exact layout
  // of the output, and returns the parsed document.
  Json TableJson(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--json", "table", log_.string()};
    all.insert(all.end(), args.begin(), args.end());
    const CliRun r = Cli(all);
    EXPECT_EQ(r.status, 0) << r.err;
    // Written as it goes, the document is still laid out exactly as a
    // dump of it with an indent of 2.
    const Json doc = Json::parse(r.out);
    EXPECT_EQ(r.out, doc.dump(2) + "\n");
    return doc;
  }
  std::filesystem::path log_;
};

TEST_F(CliTable, AllPlayersWithMarksOfTheSettings) {
  // Options switches on HIT and HIM highlighting and sets maxhim to 2.
  Options("hlhit=1\r\nhlhim=1\r\nmaxhim=2\r\n");
  const Json doc = TableJson({"--all"});
  EXPECT_EQ(doc["nick"], "---- ВСЕ ИГРОКИ ----");
  // The columns are victim, "killed by", killer, "from", weapon, HT, BT, HIT, AP and HIM, so index
  // 4 is the weapon, 7 is HIT and 9 is HIM.
  EXPECT_EQ(doc["columns"], 10);
  ASSERT_EQ(doc["rows"].size(), 3u);
  const Json& first = doc["rows"][0];
  // Each cell is an object with text, fg and bg, and a colour is null where none is set.
  EXPECT_EQ(first[0],
            Json::parse(R"({"text": "Raven", "fg": "#800000", "bg": null})"));
  EXPECT_EQ(first[1],
            Json::parse(R"({"text": "killed by", "fg": null, "bg": null})"));
  EXPECT_EQ(first[4]["fg"], "#000080");
  EXPECT_EQ(
      first[7],
      Json::parse(R"({"text": "HIT=0.65", "fg": "#FF0000", "bg": null})"));
  // Three listed values against maxhim 2.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(doc["rows"][r][9]["fg"], "#0000FF");
  // The second row's HIT=0.50 is coloured differently from the first row's HIT=0.65.
  EXPECT_EQ(doc["rows"][1][7]["fg"], "#008080");
  // On the grenade row only the weapon and HIM cells get a background; the "from" cell at index 3
  // has none.
  EXPECT_EQ(doc["rows"][2][4]["bg"], "#FEF8DE");
  EXPECT_EQ(doc["rows"][2][9]["bg"], "#FEF8DE");
  EXPECT_EQ(doc["rows"][2][3]["bg"], nullptr);
}

TEST_F(CliTable, PlayerModes) {
  // Collects the HT column, which tells the rows apart: the default mode keeps Raven's kills,
  // "killed" keeps his deaths, and "all" keeps both in log order.
  auto hts = [](const Json& doc) {
    std::vector<std::string> out;
    for (const auto& row : doc["rows"]) out.push_back(row[5]["text"]);
    return out;
  };
  EXPECT_EQ(hts(TableJson({"--player", "Raven"})),
            (std::vector<std::string>{"HT=2", "HT=1"}));
  EXPECT_EQ(hts(TableJson({"--player", "Raven", "--mode", "killed"})),
            (std::vector<std::string>{"HT=3"}));
  EXPECT_EQ(hts(TableJson({"--player", "Raven", "--mode", "all"})),
            (std::vector<std::string>{"HT=3", "HT=2", "HT=1"}));
}

TEST_F(CliTable, NoShots) {
  // "Rav" is only a prefix of Raven and matches nobody; the result is a one-column table with a
  // single "no shots" cell.
  const Json doc = TableJson({"--player", "Rav"});
  EXPECT_EQ(doc, Json::parse(R"({"nick": "Rav", "columns": 1,
      "rows": [[{"text": "нет выстрелов", "fg": null, "bg": null}]]})"));
}

TEST_F(CliTable, Hints) {
  // With --hints each row becomes an object with "cells" and a "hint" string. The grenade row's
  // hint says grenade checking is not supported.
  const Json doc = TableJson({"--player", "Raven", "--hints"});
  ASSERT_EQ(doc["rows"].size(), 2u);
  EXPECT_EQ(doc["rows"][0]["cells"][2]["text"], "Raven");
  EXPECT_EQ(doc["rows"][0]["hint"],
            " Максимальные параметры для ABC-74: \r\r HIT=0.5; 0.55  ;  "
            "AP=0.10  ;  HIM=100.00\r");
  EXPECT_EQ(doc["rows"][1]["hint"], "\r Проверка гранат не поддерживается \r");
}

TEST_F(CliTable, TextOutputIsOneRowALine) {
  // Text output prints one row per line, with the cell texts separated by tabs and no colours.
  const CliRun r =
      Cli({"table", log_.string(), "--player", "Raven", "--mode", "killed"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Raven\tkilled "
            "by\tWolf_77\tfrom\tmp_wpn_abc\tHT=3\tBT=1\tHIT=0.65\tAP=0.10\tHIM="
            "50.00\n");
}

TEST_F(CliTable, UsageAndRefusal) {
  // table needs exactly one of --all or --player and a known mode; otherwise it exits with status
  // 2.
  EXPECT_EQ(Cli({"table", log_.string()}).status, 2);
  EXPECT_EQ(Cli({"table", log_.string(), "--all", "--player", "Raven"}).status,
            2);
  EXPECT_EQ(Cli({"table", log_.string(), "--all", "--mode", "victims"}).status,
            2);
  // An upper-case ".LOG" extension is refused with status 1 and a "wrong file" message.
  const auto wrong = Write("server.LOG", "x\r\n");
  const CliRun r = Cli({"table", wrong.string(), "--all"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Неверный файл"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vigilog::testing
