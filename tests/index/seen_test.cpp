// FindSeen and FindOtherNicks over a small index: whole values, depth, the
// logs of each nick, and the current log left out of "В других логах".
#include "index/seen.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vigilog {
namespace {

const std::string kA(32, 'a'), kB(32, 'b'), kC(32, 'c');

class SeenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IndexStore store(db_, IndexStore::Mode::kWrite);
    store.BeginRun(100);
    // Raven and Wolf share a hash in one.log; Wolf and Crow an IP in
    // two.log; Bob's 11.2.3.45 only contains Raven's 1.2.3.4.
    LogIdentities one;
    // Sighting fields are nick, hash, IP, first_line, last_line and sessions. Player fields are
    // nick, kills, deaths and bans, as the Wolf checks below confirm.
    one.sightings = {{"Raven", kA, "1.2.3.4", 5, 40, 3},
                     {"Wolf", kA, "7.7.7.7", 6, 6, 1},
                     {"Bob", kC, "11.2.3.45", 7, 7, 1}};
    one.players = {{"Raven", 4, 1, 1}, {"Wolf", 0, 0, 0}, {"Bob", 0, 0, 0}};
    store.PutLog({0, "/logs/one.log", 100, 1, 1000}, one);
    LogIdentities two;
    two.sightings = {{"Wolf", kB, "8.8.8.8", 2, 9, 2},
                     {"Crow", kC, "8.8.8.8", 3, 3, 1},
                     {"Raven", kA, "1.2.3.4", 4, 4, 1}};
    two.players = {{"Wolf", 1, 2, 0}, {"Crow", 0, 0, 0}, {"Raven", 0, 0, 0}};
    // two.log's last field is 2000 against one.log's 1000, and two.log comes first among Wolf's
    // logs.
    store.PutLog({0, "/logs/two.log", 100, 1, 2000}, two);
    store.EndRun();
  }
  // Returns (nick, depth) pairs in FindSeen's order: by depth, then by nick.
  std::vector<std::pair<std::string, int>> Seen(SeenKind kind,
                                                const std::string& value,
                                                int depth) {
    IndexStore store(db_, IndexStore::Mode::kRead);
    std::vector<std::pair<std::string, int>> out;
    for (const SeenNick& n : FindSeen(store, {kind, value, depth}))
      out.emplace_back(n.nick, n.depth);
    return out;
  }

  testing::TempDir dir_;
  std::filesystem::path db_ = dir_ / "index.sqlite";
};

TEST_F(SeenTest, LinksGrowWithDepthThroughSharedValues) {
  using V = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(Seen(SeenKind::kNick, "Raven", 0), (V{{"Raven", 0}}));
  EXPECT_EQ(Seen(SeenKind::kNick, "Raven", 1), (V{{"Raven", 0}, {"Wolf", 1}}));
  EXPECT_EQ(Seen(SeenKind::kNick, "Raven", 2),
            (V{{"Raven", 0}, {"Wolf", 1}, {"Crow", 2}}));
  // Crow's hash is Bob's.
  EXPECT_EQ(Seen(SeenKind::kNick, "Raven", 5),
            (V{{"Raven", 0}, {"Wolf", 1}, {"Crow", 2}, {"Bob", 3}}));
  // Starting from a value rather than a nick, every holder of the value is at depth 1 and none at
  // 0.
  EXPECT_EQ(Seen(SeenKind::kHash, kA, 1), (V{{"Raven", 1}, {"Wolf", 1}}));
  // Crow and Wolf share 8.8.8.8. Bob is reached through Crow's kC, and Raven through Wolf's kA.
  EXPECT_EQ(Seen(SeenKind::kIp, "8.8.8.8", 2),
            (V{{"Crow", 1}, {"Wolf", 1}, {"Bob", 2}, {"Raven", 2}}));
}

TEST_F(SeenTest, ValuesMatchWholeAndExactly) {
  EXPECT_TRUE(Seen(SeenKind::kIp, "1.2.3.4", 1).size() == 1);  // not Bob
  EXPECT_TRUE(Seen(SeenKind::kIp, "1.2.3", 1).empty());
  EXPECT_TRUE(Seen(SeenKind::kNick, "raven", 1).empty());
  EXPECT_TRUE(Seen(SeenKind::kHash, kA.substr(1), 1).empty());
  EXPECT_TRUE(Seen(SeenKind::kNick, "1.2.3.4", 1).empty());  // kinds apart
}

TEST_F(SeenTest, EachNickCarriesItsValuesAndLogsLatestFirst) {
  IndexStore store(db_, IndexStore::Mode::kRead);
  const auto seen = FindSeen(store, {SeenKind::kNick, "Wolf", 0});
  ASSERT_EQ(seen.size(), 1u);
  // Wolf's hashes and IPs come sorted and distinct. The deaths in logs[0] are Wolf's player row in
  // two.log.
  EXPECT_EQ(seen[0].hashes, (std::vector<std::string>{kA, kB}));
  EXPECT_EQ(seen[0].ips, (std::vector<std::string>{"7.7.7.7", "8.8.8.8"}));
  ASSERT_EQ(seen[0].logs.size(), 2u);
  EXPECT_EQ(seen[0].logs[0].path, "/logs/two.log");
  EXPECT_EQ(seen[0].logs[0].first_line, 2u);
  EXPECT_EQ(seen[0].logs[0].last_line, 9u);
  EXPECT_EQ(seen[0].logs[0].sessions, 2u);
  EXPECT_EQ(seen[0].logs[0].deaths, 2u);
  EXPECT_EQ(seen[0].logs[1].path, "/logs/one.log");
}

TEST_F(SeenTest, OtherNicksLeaveOutThePlayerAndTheOpenLog) {
  IndexStore store(db_, IndexStore::Mode::kRead);
  // Raven is searched with his own hash and IP, and is left out of the answer. Wolf shares kA with
  // him only in one.log, and that log is named with kA as the shared value.
  auto others = FindOtherNicks(store, "Raven", {kA}, {"1.2.3.4"}, "");
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].nick, "Wolf");
  EXPECT_EQ(others[0].path, "/logs/one.log");
  EXPECT_EQ(others[0].shared, kA);
  EXPECT_TRUE(
      FindOtherNicks(store, "Raven", {kA}, {"1.2.3.4"}, "/logs/one.log").empty());
  // The latest log in which the value was shared wins.
  others = FindOtherNicks(store, "Bob", {kC}, {}, "");
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].nick, "Crow");
  EXPECT_EQ(others[0].path, "/logs/two.log");
}

}  // namespace
}  // namespace vigilog
