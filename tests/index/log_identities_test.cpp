// ExtractIdentities: the rows of one log and the dossier's counters.
#include "index/log_identities.h"

#include <gtest/gtest.h>

#include "players/log_fixture.h"

namespace vigilog {
namespace {

const std::string kA(32, 'a');
const std::string kB(32, 'b');

// Builds a session line in the same form as SessionLine in index_fixture.h.
std::string Session(const std::string& nick, const std::string& hash,
                    const std::string& ip) {
  return "- (player session id : 1), (name : " + nick + "), (hash : " + hash +
         "), (ip: " + ip + "), (ping: 40)";
}

TEST(LogIdentitiesTest, OneRowPerDistinctTripleWithPositionsAndCounters) {
  // The trailing numbers are the positions of the lines in the built text, which first_line and
  // last_line are checked against.
  const ParsedLog log =
      testing::LogBuilder()
          .Kill("Wolf killed by Raven from mp_wpn_bm16 HT=3")             // 1
          .Session(Session("Raven", kA, "1.2.3.4"))                        // 2
          .Session(Session("Wolf", kB, "11.2.3.45"))                       // 3
          .Session(Session("Raven", kA, "1.2.3.4"))                        // 4
          .Session(Session("Raven", kA, "5.6.7.8"))                        // 5
          .Kill("Raven killed by Wolf from mp_wpn_bm16 HT=3")              // 6
          .Kill("Bob killed by Raven from mp_wpn_bm16 HT=3")               // 7
          .Ban("# Player [Raven] banned by admin Client Raven (1.2.3.4)")  // 8
          .Build();
  const LogIdentities ids = ExtractIdentities(log);
  ASSERT_EQ(ids.sightings.size(), 3u);
  const Sighting& first = ids.sightings[0];
  EXPECT_EQ(first.nick, "Raven");
  EXPECT_EQ(first.hash, kA);
  EXPECT_EQ(first.ip, "1.2.3.4");
  EXPECT_EQ(first.first_line, 2u);
  EXPECT_EQ(first.last_line, 4u);
  EXPECT_EQ(first.sessions, 2u);
  EXPECT_EQ(ids.sightings[1].nick, "Wolf");
  EXPECT_EQ(ids.sightings[2].ip, "5.6.7.8");
  EXPECT_EQ(ids.sightings[2].first_line, 5u);

  ASSERT_EQ(ids.players.size(), 2u);  // sorted bytewise
  EXPECT_EQ(ids.players[0].nick, "Raven");
  EXPECT_EQ(ids.players[0].kills, 2u);
  EXPECT_EQ(ids.players[0].deaths, 1u);
  EXPECT_EQ(ids.players[0].bans, 1u);
  EXPECT_EQ(ids.players[1].nick, "Wolf");
  EXPECT_EQ(ids.players[1].kills, 1u);
  EXPECT_EQ(ids.players[1].deaths, 1u);
  EXPECT_EQ(ids.players[1].bans, 0u);
}

TEST(LogIdentitiesTest, LinesOutsideTheTextHaveNoPositionAndEmptyFieldsStay) {
  // A signed log's identity lines are owned strings, not lines of the text.
  ParsedLog log = testing::LogBuilder().Signed().Build();
  // The session line points into the owned vector and has no ip field, so its sighting gets an
  // empty ip and first_line 0.
  auto owned = std::make_shared<std::vector<std::string>>(
      std::vector<std::string>{"(name: Raven), (hash: " + kA + ");"});
  log.identity_lines = owned;
  log.session_lines = {owned->front()};
  const LogIdentities ids = ExtractIdentities(log);
  ASSERT_EQ(ids.sightings.size(), 1u);
  EXPECT_EQ(ids.sightings[0].hash, kA);
  EXPECT_EQ(ids.sightings[0].ip, "");
  EXPECT_EQ(ids.sightings[0].first_line, 0u);
}

TEST(LogIdentitiesTest, LogWithoutSessionLinesGivesNothing) {
  // Kill lines alone produce no players, so counters are only kept for nicks that appear in
  // session lines.
  const ParsedLog log =
      testing::LogBuilder().Kill("Wolf killed by Raven from x HT=3").Build();
  const LogIdentities ids = ExtractIdentities(log);
  EXPECT_TRUE(ids.sightings.empty());
  EXPECT_TRUE(ids.players.empty());
}

}  // namespace
}  // namespace vigilog
