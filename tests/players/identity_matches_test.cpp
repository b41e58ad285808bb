// FindIdentityMatches: whole values anywhere in a line, never the chosen nick,
// in the player-list order; the index gives what the walk gives.
#include "players/identity_matches.h"

#include <gtest/gtest.h>

#include <random>

#include "log_fixture.h"
#include "players/dossier.h"
#include "players/player_index.h"
#include "players/whole_value.h"

namespace vigilog {
namespace {

using testing::LogBuilder;
using Nicks = std::vector<std::string>;

// Two distinct 32-character hex values used as hashes; each test decides which nicks share which
// one.
const std::string kHashA = "0123456789abcdef0123456789abcdef";
const std::string kHashB = "fedcba9876543210fedcba9876543210";

// Builds a session line in "(key: value)" fields: name, session id, hash, ip, ping. Session id and
// ping are fixed, so only the nick, hash and ip differ between lines.
std::string Line(const std::string& nick, const std::string& hash,
                 const std::string& ip) {
  return "(name: " + nick + "), (session id: 1), (hash: " + hash +
         "), (ip: " + ip + "), (ping: 40)";
}

// Computes a nick's matches twice, by walking the log and through a PlayerIndex, expects the two
// to agree, and returns the walked list. Every match test below therefore also checks index
// against walk.
Nicks Matches(const ParsedLog& log, std::string_view nick) {
  PlayerIndex index(log);
  PlayerDossier walked = BuildDossier(log, nick);
  PlayerDossier indexed = BuildDossier(log, index, nick);
  EXPECT_EQ(walked.matches, indexed.matches);
  return walked.matches;
}

TEST(WholeValueTest, NeitherLetterDigitNorPointMayTouchTheValue) {
  struct Case {
    std::string line, value;
    bool found;
  };
  for (const Case& c : std::vector<Case>{
           {"(ip: 1.2.3.4)", "1.2.3.4", true},
           {"(ip: 11.2.3.45)", "1.2.3.4", false},
           {"(ip: 1.2.3.4.5)", "1.2.3.4", false},
           {"connect from 1.2.3.4:5445", "1.2.3.4", true},
           {"1.2.3.4", "1.2.3.4", true},
           {"x1.2.3.4", "1.2.3.4", false},
           {"Ж1.2.3.4", "1.2.3.4", false},  // a Cyrillic letter is a letter too
           {"«1.2.3.4»", "1.2.3.4", true},
           {"11.2.3.45 and later 1.2.3.4", "1.2.3.4", true},
           {"hash:" + kHashA + "0", kHashA, false},
           {"[hash:" + kHashA + "]", kHashA, true},
           {"anything", "", false},
       }) {
    EXPECT_EQ(ContainsWholeValue(c.line, c.value), c.found) << c.line;
  }
}

// Raven and Wolf_77 share kHashA on different ips, so each finds the other; the link is symmetric.
TEST(IdentityMatchesTest, SharedHashLinksBothWays) {
  ParsedLog log = LogBuilder()
                      .Player("Raven")
                      .Player("Wolf_77")
                      .Session(Line("Raven", kHashA, "10.0.0.5"))
                      .Session(Line("Wolf_77", kHashA, "10.0.0.6"))
                      .Build();
  EXPECT_EQ(Matches(log, "Raven"), Nicks{"Wolf_77"});
  EXPECT_EQ(Matches(log, "Wolf_77"), Nicks{"Raven"});
}

// Raven has two hashes: Wolf_77 shares the first and Bob the second, so both are found. Bob comes
// first because he is earlier in the player list, although Wolf_77's session line comes earlier.
TEST(IdentityMatchesTest, EitherOfTwoOwnHashesCounts) {
  ParsedLog log = LogBuilder()
                      .Player("Bob")
                      .Player("Raven")
                      .Player("Wolf_77")
                      .Session(Line("Raven", kHashA, "10.0.0.5"))
                      .Session(Line("Raven", kHashB, "10.0.0.5"))
                      .Session(Line("Wolf_77", kHashA, "10.0.0.6"))
                      .Session(Line("Bob", kHashB, "10.0.0.7"))
                      .Build();
  EXPECT_EQ(Matches(log, "Raven"), (Nicks{"Bob", "Wolf_77"}));
}

TEST(IdentityMatchesTest, AnIpIsNoLongerFoundInsideALongerOne) {
  ParsedLog log =
      LogBuilder()
          .Player("Bob")
          .Player("Raven")
          .Player("Wolf_77")
          .Session(Line("Raven", kHashA, "1.2.3.4"))
          .Session(Line("Wolf_77", kHashB, "11.2.3.45"))
          .Session("(name: Bob), seen from 1.2.3.4 outside its field")
          .Build();
  EXPECT_EQ(Matches(log, "Raven"), Nicks{"Bob"});
}

// Raven's identical lines can only point back at Raven, who is excluded, and Wolf_77 has no
// session lines, so both get nothing. MatchListEntries turns an empty list into one fixed entry
// and passes a non-empty list through.
TEST(IdentityMatchesTest, OwnLinesNeverMatchAndNoSetsGiveNone) {
  ParsedLog log = LogBuilder()
                      .Player("Raven")
                      .Player("Wolf_77")
                      .Session(Line("Raven", kHashA, "10.0.0.5"))
                      .Session(Line("Raven", kHashA, "10.0.0.5"))
                      .Build();
  EXPECT_TRUE(Matches(log, "Raven").empty());
  EXPECT_TRUE(Matches(log, "Wolf_77").empty());
  EXPECT_EQ(MatchListEntries({}), Nicks{"нет совпадений"});
  EXPECT_EQ(MatchListEntries({"Raven"}), Nicks{"Raven"});
}

TEST(IdentityMatchesTest, SortedInPlayerListOrderNotByteOrder) {
  // The player list is in collation order (here: Cyrillic before Latin, lower
  // case first); matches follow it.
  ParsedLog log = LogBuilder()
                      .Player("Ворон")
                      .Player("raven")
                      .Player("Raven")
                      .Player("Wolf_77")
                      .Session(Line("Wolf_77", kHashA, "10.0.0.5"))
                      .Session(Line("Raven", kHashA, "10.0.0.6"))
                      .Session(Line("Ворон", kHashA, "10.0.0.7"))
                      .Session(Line("raven", kHashA, "10.0.0.8"))
                      .Build();
  // Session lines come in a different order from the player list; the expected result follows the
  // player list, not session order or byte order.
  EXPECT_EQ(Matches(log, "Wolf_77"), (Nicks{"Ворон", "raven", "Raven"}));
}

// Random stores full of near-misses: every nick's dossier through the index
// equals the walk's, including nicks that hold the tokens the index cuts at.
TEST(PlayerIndexTest, AgreesWithTheWalkOnRandomStores) {
  // Nicks contain pieces of the line grammar (" killed by ", " from ", "), ", brackets, "Client
  // ... blocked "), and some are prefixes of others. Any parsing or index cut made at those tokens
  // would therefore show up as a disagreement with the walk.
  const std::vector<std::string> nicks = {
      "Bob",       "Bobby",  "B",
      "Bob from",  "a ), b", "x killed by y",
      "Wolf [77]", "Ворон",  "Client 1.2.3.4 blocked ",
      "killed",    "from"};
  // Values mix both hashes, an ip and a longer look-alike, and two short strings that the index
  // sends to a walk.
  const std::vector<std::string> values = {kHashA,      kHashB, "1.2.3.4",
                                           "11.2.3.45", "abc",  "5"};
  // The fixed seed makes every round reproducible.
  std::mt19937 rng(7);
  auto pick = [&](const std::vector<std::string>& v) {
    return v[rng() % v.size()];
  };
  for (int round = 0; round < 40; ++round) {
    LogBuilder b;
    // Kill format cycles through 1 to 5 and every third round is signed, so both settings vary
    // across rounds.
    b.KillFormat(1 + round % 5).Signed(round % 3 == 0);
    for (const auto& n : nicks) b.Player(n);
    for (int i = 0; i < 30; ++i) {
      // Each line kind is drawn at random: three kill-line shapes, a session line with random
      // hash, ip and ping, a special-kill line, and a ban line naming a random value.
      switch (rng() % 6) {
        case 0:
          b.Kill(pick(nicks) + " killed by " + pick(nicks) + " from " +
                 pick(nicks) + " HIT=1.0");
          break;
        case 1:
          b.Kill("~ " + pick(nicks) + " killed by " + pick(nicks) +
                 " from wpn");
          break;
        case 2:
          b.Kill(pick(nicks) + " [mp_wpn] " + pick(nicks) + " HP 1.0");
          break;
        case 3:
          b.Session("(name: " + pick(nicks) + "), (hash: " + pick(values) +
                    "), (ip: " + pick(values) +
                    "), (ping: " + std::to_string(rng() % 90) + ")");
          break;
        case 4:
          b.Special(pick(nicks) + " killed " + pick(nicks) +
                    " в голову от Граната");
          break;
        default:
          b.Ban("[" + pick(nicks) + "] banned by Client " + pick(values));
          break;
      }
    }
    ParsedLog log = b.Build();
    PlayerIndex index(log);
    for (const auto& n : nicks) {
      PlayerDossier w = BuildDossier(log, n);
      PlayerDossier x = BuildDossier(log, index, n);
      // ASSERT stops at the first differing field and reports the nick, so one bad round does not
      // flood the output.
      ASSERT_EQ(w.first_counter, x.first_counter) << n;
      ASSERT_EQ(w.deaths, x.deaths) << n;
      ASSERT_EQ(w.head_shots, x.head_shots) << n;
      ASSERT_EQ(w.grenade_kills, x.grenade_kills) << n;
      ASSERT_EQ(w.hash, x.hash) << n;
      ASSERT_EQ(w.ping, x.ping) << n;
      ASSERT_EQ(w.identity_text, x.identity_text) << n;
      ASSERT_EQ(IdentityText(log, n), w.identity_text) << n;  // the reports' text
      ASSERT_EQ(w.matches, x.matches) << n;
      // Short values leave the index for a walk; the answers still agree.
      for (const auto& v : values) {
        // Checks FindIdentityMatches with one value set, walked and indexed, for every value
        // including the short ones.
        ASSERT_EQ(FindIdentityMatches(log, n, {v}, {}),
                  FindIdentityMatches(log, index, n, {v}, {}))
            << n << " " << v;
      }
    }
  }
}

}  // namespace
}  // namespace vigilog
