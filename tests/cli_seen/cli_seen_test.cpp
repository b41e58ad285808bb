// vigilog-cli seen end to end over an index of two small logs: JSON members,
// text, depth, whole values, usage and a missing index.
#include <nlohmann/json.hpp>

#include "index/index_fixture.h"
#include "support/cli_test.h"

namespace vigilog {
namespace {

using testing::Hash;
using testing::CliRun;
using testing::ServerLog;

// SetUp writes two small logs and indexes them into index.sqlite before each test, so every query
// below runs against the same links between nicks.
class CliSeenTest : public testing::CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    std::filesystem::create_directories(dir_ / "logs");
    // Raven and Wolf share a hash in one.log; Wolf and Crow an IP in
    // two.log; Bob's 11.2.3.45 only contains Raven's 1.2.3.4.
    Write("logs/one.log",
          ServerLog({{"Raven", Hash('a'), "1.2.3.4"},
                     {"Wolf", Hash('a'), "7.7.7.7"},
                     {"Bob", Hash('c'), "11.2.3.45"}},
                    {"Wolf killed by Raven from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 HIM=1.00"}));
    Write("logs/two.log", ServerLog({{"Wolf", Hash('b'), "8.8.8.8"},
                                     {"Crow", Hash('d'), "8.8.8.8"}}));
    // ASSERT inside SetUp ends the test before any query if indexing fails.
    const CliRun r = Cli({"index", (dir_ / "logs").string(), "--db", Db()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string Db() const { return (dir_ / "index.sqlite").string(); }
  // Wraps the query as "--json seen … --db <index>" and returns the nicks in the order they are
  // output. A nonzero status is only recorded, and parsing still goes ahead.
  std::vector<std::string> Nicks(std::vector<std::string> args) {
    args.insert(args.begin(), {"--json", "seen"});
    args.insert(args.end(), {"--db", Db()});
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out;
    const auto doc = nlohmann::json::parse(r.out);
    for (const auto& n : doc["nicks"]) out.push_back(n["nick"]);
    return out;
  }
};

TEST_F(CliSeenTest, JsonOfANick) {
  const CliRun r = Cli({"--json", "seen", "Raven", "--db", Db()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto doc = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(doc["query"], "Raven");
  EXPECT_EQ(doc["kind"], "nick");
  // Raven comes first at depth 0, and Wolf follows through the shared hash; Crow, two links away,
  // is not in this query.
  ASSERT_EQ(doc["nicks"].size(), 2u);
  const auto& raven = doc["nicks"][0];
  EXPECT_EQ(raven["nick"], "Raven");
  EXPECT_EQ(raven["depth"], 0);
  EXPECT_EQ(raven["hashes"], nlohmann::ordered_json::array({Hash('a')}));
  EXPECT_EQ(raven["ips"], nlohmann::ordered_json::array({"1.2.3.4"}));
  ASSERT_EQ(raven["logs"].size(), 1u);
  const auto& log = raven["logs"][0];
  std::vector<std::string> keys;
  for (auto it = log.begin(); it != log.end(); ++it) keys.push_back(it.key());
  // ordered_json keeps the members in written order, so this checks the exact member order of a
  // log entry.
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "first_seen", "last_seen", "modified",
                                            "sessions", "kills", "deaths", "bans"}));
  EXPECT_NE(log["path"].get<std::string>().find("one.log"), std::string::npos);
  EXPECT_EQ(log["first_seen"], 3);  // line 3 of the log
  // The one kill line of one.log has Raven killing Wolf.
  EXPECT_EQ(log["kills"], 1);
  EXPECT_EQ(doc["nicks"][1]["nick"], "Wolf");
  EXPECT_EQ(doc["nicks"][1]["depth"], 1);
}

TEST_F(CliSeenTest, DepthAndWholeValues) {
  using V = std::vector<std::string>;
  // At depth 2 the chain is Raven to Wolf by hash, then Wolf to Crow by IP.
  EXPECT_EQ(Nicks({"Raven", "--depth", "2"}), (V{"Raven", "Wolf", "Crow"}));
  EXPECT_EQ(Nicks({"--ip", "1.2.3.4"}), (V{"Raven"}));  // not Bob's 11.2.3.45
  EXPECT_EQ(Nicks({"--hash", Hash('a')}), (V{"Raven", "Wolf"}));
  EXPECT_EQ(Nicks({"--ip", "2.3.4"}), V{});
}

TEST_F(CliSeenTest, TextOutput) {
  // At depth 0 only Crow itself is listed, and its nick is the first output line.
  CliRun r = Cli({"seen", "Crow", "--db", Db(), "--depth", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Crow");
  EXPECT_NE(r.out.find("  Хэши: " + Hash('d') + "\n  IP: 8.8.8.8\n"), std::string::npos);
  EXPECT_NE(r.out.find("two.log (строки 4–4), сессий: 1, убийств: 0, смертей: 0, банов: 0\n"),
            std::string::npos)
      << r.out;
  // An unknown nick is not an error: status 0 with a "no matches" line.
  r = Cli({"seen", "Nobody", "--db", Db()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "нет совпадений\n");
}

TEST_F(CliSeenTest, UsageAndMissingIndex) {
  // A query needs exactly one of nick, --ip or --hash, and a non-negative depth; breaking either
  // rule gives usage status 2.
  EXPECT_EQ(Cli({"seen", "--db", Db()}).status, 2);
  EXPECT_EQ(Cli({"seen", "Raven", "--ip", "1.2.3.4", "--db", Db()}).status, 2);
  EXPECT_EQ(Cli({"seen", "Raven", "--depth", "-1", "--db", Db()}).status, 2);
  // A missing index is status 1 with a hint to build it, and the query does not create the file.
  const CliRun r = Cli({"seen", "Raven", "--db", (dir_ / "none.sqlite").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("не найден. Создайте его: vigilog-cli index"), std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.sqlite"));
}

}  // namespace
}  // namespace vigilog
