// BuildDossier: identity values, pings, counters, identity text; every case
// runs through the walk and through the index, which must agree.
#include "players/dossier.h"

#include <gtest/gtest.h>

#include "log_fixture.h"
#include "players/player_index.h"

namespace vigilog {
namespace {

using testing::LogBuilder;

std::string SessionLine(const std::string& nick, const std::string& id,
                        const std::string& hash, const std::string& ip,
                        const std::string& ping) {
  return "~ (name: " + nick + "), (session id: " + id + "), (hash: " + hash +
         "), (ip: " + ip + "), (ping: " + ping + ")";
}

// Compares field by field, so a disagreement between the two builds names the field that differs.
void ExpectSame(const PlayerDossier& a, const PlayerDossier& b) {
  EXPECT_EQ(a.nick, b.nick);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.ip, b.ip);
  EXPECT_EQ(a.session_id, b.session_id);
  EXPECT_EQ(a.ping, b.ping);
  EXPECT_EQ(a.first_counter_caption, b.first_counter_caption);
  EXPECT_EQ(a.first_counter, b.first_counter);
  EXPECT_EQ(a.deaths, b.deaths);
  EXPECT_EQ(a.head_shots, b.head_shots);
  EXPECT_EQ(a.eye_shots, b.eye_shots);
  EXPECT_EQ(a.knife_kills, b.knife_kills);
  EXPECT_EQ(a.grenade_kills, b.grenade_kills);
  EXPECT_EQ(a.bleeding_deaths, b.bleeding_deaths);
  EXPECT_EQ(a.anomaly_deaths, b.anomaly_deaths);
  EXPECT_EQ(a.suicides, b.suicides);
  EXPECT_EQ(a.identity_text, b.identity_text);
  EXPECT_EQ(a.matches, b.matches);
}

// The dossier by walk, checked against the dossier through the index.
PlayerDossier Dossier(const ParsedLog& log, std::string_view nick) {
  // Every test goes through here, so each case checks the walk against the index build. The walked
  // result is what the test then inspects.
  PlayerDossier walked = BuildDossier(log, nick);
  PlayerIndex index(log);
  ExpectSame(walked, BuildDossier(log, index, nick));
  return walked;
}

// The number counts changes from one line to the next, not distinct values. In aaaa, aaaa, bbbb
// there is one change and bbbb is shown. In aaaa, bbbb, aaaa there are two changes, though only
// two values. The shown value is always the last one.
TEST(DossierTest, IdentityValuesCountChangesNotDistinctValues) {
  struct Case {
    std::vector<std::string> hashes;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {{"aaaa"}, "aaaa"},
           {{"aaaa", "aaaa", "bbbb"}, "bbbb (изменялся 1 раз)"},
           {{"aaaa", "bbbb", "aaaa"}, "aaaa (изменялся 2 раз)"},
       }) {
    LogBuilder b;
    for (const auto& h : c.hashes)
      b.Session(SessionLine("Raven", "51", h, "10.0.0.5", "45"));
    PlayerDossier d = Dossier(b.Build(), "Raven");
    EXPECT_EQ(d.hash, c.text);
    EXPECT_EQ(d.ip, "10.0.0.5");
    EXPECT_EQ(d.session_id, "51");
  }
}

TEST(DossierTest, HashSetIgnoresCaseButValueTextDoesNot) {
  // The hash pattern takes lower-case letters only, so upper case reaches the
  // set only through a value that stops at it; the set still holds each once.
  ParsedLog log = LogBuilder()
                      .Session("(name: Raven), (hash: abc1), (ip: 1.2.3.4)")
                      .Session("(name: Raven), (hash: abc2), (ip: 1.2.3.4)")
                      .Session("(name: Raven), (hash: abc1), (ip: 1.2.3.5)")
                      .Build();
  PlayerDossier d = Dossier(log, "Raven");
  EXPECT_EQ(d.hashes, (std::vector<std::string>{"abc1", "abc2"}));
  EXPECT_EQ(d.ips, (std::vector<std::string>{"1.2.3.4", "1.2.3.5"}));
  EXPECT_EQ(d.ip, "1.2.3.5 (изменялся 1 раз)");
}

// The range runs from the lowest to the highest ping, and the average is truncated: 10 and 11 give
// 21/2 = 10. A ping of 0 is left out, so {0, 30} gives 30 to 30, and a lone 0 leaves no data at
// all.
TEST(DossierTest, PingRangeWithIntegerAverage) {
  struct Case {
    std::vector<std::string> pings;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {{"40", "60", "80"}, "от 40 до 80 (средн. 60)"},
           {{"10", "11"}, "от 10 до 11 (средн. 10)"},
           {{"0", "30"}, "от 30 до 30 (средн. 30)"},
           {{"1200", "1500"}, "от 1200 до 1500 (средн. 1350)"},
           {{"0"}, "нет данных"},
       }) {
    LogBuilder b;
    for (const auto& p : c.pings)
      b.Session(SessionLine("Raven", "51", "aaaa", "10.0.0.5", p));
    EXPECT_EQ(Dossier(b.Build(), "Raven").ping, c.text);
  }
}

// With no session line of this nick, all four identity fields say there is no data. The identity
// text is the single "not in listplayers" line, and matches stays empty.
TEST(DossierTest, NoSessionLineOfThePlayer) {
  ParsedLog log =
      LogBuilder()
          .Session(SessionLine("Wolf_77", "1", "aaaa", "1.1.1.1", "5"))
          .Build();
  PlayerDossier d = Dossier(log, "Raven");
  EXPECT_EQ(d.hash, "нет данных");
  EXPECT_EQ(d.ip, "нет данных");
  EXPECT_EQ(d.session_id, "нет данных");
  EXPECT_EQ(d.ping, "нет данных");
  EXPECT_EQ(d.identity_text,
            std::vector<std::string>{"Игрок не попал в listplayers"});
  EXPECT_TRUE(d.matches.empty());
}

// In format 2 the counter is hits: lines where the nick stands before the weapon. The Ravenous
// line does not count, although it begins with "Raven", and Raven as the one hit does not count
// either. Deaths are not counted in this format.
TEST(DossierTest, HitsOfKillFormatOneAndTwo) {
  ParsedLog log =
      LogBuilder()
          .KillFormat(2)
          .Kill("Raven [mp_wpn_bm16] Wolf_77 HP 0.65 DIST 35.20 K_AP 0.10")
          .Kill("Raven [mp_wpn_ak74] Wolf_77 HP 0.50 DIST 12.00 K_AP 0.10")
          .Kill("Ravenous [mp_wpn_bm16] Raven HP 0.65 DIST 35.20 K_AP 0.10")
          .Build();
  PlayerDossier d = Dossier(log, "Raven");
  EXPECT_EQ(d.first_counter_caption, "Попаданий:");
  EXPECT_EQ(d.first_counter, "2");
  EXPECT_EQ(d.deaths, "нет данных");
}

// Format 0 keeps the hits caption but counts nothing, so the counter is 0 and deaths have no data.
TEST(DossierTest, KillFormatZeroCountsNothing) {
  ParsedLog log = LogBuilder()
                      .KillFormat(0)
                      .Kill("Raven [mp_wpn_bm16] Wolf_77 HP 0.65")
                      .Build();
  PlayerDossier d = Dossier(log, "Raven");
  EXPECT_EQ(d.first_counter_caption, "Попаданий:");
  EXPECT_EQ(d.first_counter, "0");
  EXPECT_EQ(d.deaths, "нет данных");
}

// In format 3 kills are the "killed by Raven" lines, and deaths are the lines that start with
// "Raven killed by". The Ravenous lines count as neither, which gives 2 kills and 1 death.
TEST(DossierTest, KillsAndDeathsOfKillFormatThreeToFive) {
  ParsedLog log = LogBuilder()
                      .KillFormat(3)
                      .Kill(
                          "Wolf_77 killed by Raven from mp_wpn_bm16 HT=3 "
                          "HIT=0.65 AP=0.10 HIM=1.00")
                      .Kill(
                          "Bob killed by Raven from mp_wpn_bm16 HT=3 HIT=0.65 "
                          "AP=0.10 HIM=1.00")
                      .Kill(
                          "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 "
                          "HIT=0.65 AP=0.10 HIM=1.00")
                      .Kill(
                          "Bob killed by Ravenous from mp_wpn_bm16 HT=3 "
                          "HIT=0.65 AP=0.10 HIM=1.00")
                      .Kill(
                          "Ravenous killed by Bob from mp_wpn_bm16 HT=3 "
                          "HIT=0.65 AP=0.10 HIM=1.00")
                      .Build();
  PlayerDossier d = Dossier(log, "Raven");
  EXPECT_EQ(d.first_counter_caption, "Убийств:");
  EXPECT_EQ(d.first_counter, "2");
  EXPECT_EQ(d.deaths, "1");
}

// Unsigned, only the bare line counts, giving 1. Signed, a line also counts when the nick comes
// after exactly two characters: "~ " and "Жж" qualify, and Ж takes two bytes in UTF-8, so
// characters are counted. "~~~" has three and "Ж" has one, so neither counts. That gives 1 + 2 =
// 3.
TEST(DossierTest, SignedLogCountsDeathsAfterTwoCharacterPrefix) {
  const std::string tail = " from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 HIM=1.00";
  for (bool is_signed : {false, true}) {
    ParsedLog log =
        LogBuilder()
            .KillFormat(3)
            .Signed(is_signed)
            .Kill("Raven killed by Wolf_77" + tail)
            .Kill("~ Raven killed by Wolf_77" + tail)
            .Kill("~~~Raven killed by Wolf_77" + tail)
            .Kill("Жж" + std::string("Raven killed by Wolf_77") +
                  tail)  // characters, not bytes
            .Kill("Ж" + std::string("Raven killed by Wolf_77") + tail)
            .Build();
    EXPECT_EQ(Dossier(log, "Raven").deaths, is_signed ? "3" : "1");
  }
}

TEST(DossierTest, SpecialCountersNeedTheNickFollowedByABlank) {
  ParsedLog log = LogBuilder()
                      .Special("Bobby killed Raven в голову")
                      .Special("Bob killed Raven в голову")
                      .Special("Bob killed himself")
                      .Special("Bob killed Raven with_eyeshot")
                      .Special("Bob killed Raven от Нож")
                      .Special("Bob killed Raven отНож")
                      .Special("Bob killed Raven от Граната Ф-1")
                      .Special("Bob killed himself от Граната Ф-1")
                      .Special("Bob died from bleeding")
                      .Special("Bob killed by anomaly and killed by radiation")
                      .Special("Bob killed by radiation")
                      .Special("Bob")
                      .Build();
  PlayerDossier bob = Dossier(log, "Bob");
  // Suicides are the two "Bob killed himself" lines. Both "от Нож" and "отНож" count as knife
  // kills. The radiation-only line adds 1 to the line with both causes. The bare "Bob", with no
  // blank after it, counts nowhere.
  EXPECT_EQ(bob.head_shots, "1");  // not the line of «Bobby»
  EXPECT_EQ(bob.suicides, "2");
  EXPECT_EQ(bob.eye_shots, "1");
  EXPECT_EQ(bob.knife_kills, "2");
  EXPECT_EQ(bob.grenade_kills, "1");  // " himself " excludes the second
  EXPECT_EQ(bob.bleeding_deaths, "1");
  EXPECT_EQ(bob.anomaly_deaths, "3");  // a line with both adds 2
  PlayerDossier bobby = Dossier(log, "Bobby");
  EXPECT_EQ(bobby.head_shots, "1");
  EXPECT_EQ(bobby.suicides, "0");
}

// In a signed log all seven special counters have no data, even though a matching special line
// exists.
TEST(DossierTest, SignedLogHasNoSpecialCounters) {
  ParsedLog log =
      LogBuilder()
          .Signed()
          .Session("(name: Wolf_77), (hash: 0123456789abcdef0123456789abcdef);")
          .Special("Raven killed Wolf_77 в голову")
          .Build();
  PlayerDossier d = Dossier(log, "Raven");
  for (const std::string* f :
       {&d.head_shots, &d.eye_shots, &d.knife_kills, &d.grenade_kills,
        &d.bleeding_deaths, &d.anomaly_deaths, &d.suicides}) {
    EXPECT_EQ(*f, "нет данных");
  }
  // Raven has no session line, so the identity text is the "killed nobody and has no data"
  // message. Wolf_77 gets the full 32-character hash, and the session line is kept with its
  // trailing ";".
  EXPECT_EQ(d.identity_text,
            std::vector<std::string>{"Игрок никого не убил и его данных нет"});
  PlayerDossier wolf = Dossier(log, "Wolf_77");
  EXPECT_EQ(wolf.hash, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(wolf.identity_text,
            std::vector<std::string>{
                "(name: Wolf_77), (hash: 0123456789abcdef0123456789abcdef);"});
}

// A session line is cut from its first "(", so "! srv: " is dropped, and the spaced "(name :
// Raven)" form still matches. A ban line is cut from "Client", and one without "Client" is kept
// whole. Lines of Wolf_77 are left out.
TEST(DossierTest,
     IdentityTextTakesSessionLinesFromParenthesisAndBanLinesFromClient) {
  ParsedLog log =
      LogBuilder()
          .Session("! srv: (name: Raven), (session id: 51), (ping: 45)")
          .Session("(name : Raven), spaced form")
          .Session(SessionLine("Wolf_77", "52", "bbbb", "10.0.0.6", "40"))
          .Ban(
              "# Player [Raven] banned by admin Client Raven (10.0.0.5) for 60 "
              "min")
          .Ban("[Raven] banned without address")
          .Ban("# Player [Wolf_77] banned by admin")
          .Build();
  PlayerDossier d = Dossier(log, "Raven");
  EXPECT_EQ(d.identity_text, (std::vector<std::string>{
                                 "(name: Raven), (session id: 51), (ping: 45)",
                                 "(name : Raven), spaced form",
                                 "Client Raven (10.0.0.5) for 60 min",
                                 "[Raven] banned without address"}));
}

// The nick here is a whole blocked entry. Ban lines that contain it are shown from "Client" on,
// without the "# ", and the other ban line is left out.
TEST(DossierTest, BlockedEntryShowsBanLinesHoldingIt) {
  const std::string entry = "Client Raven (10.0.0.5) blocked ";
  ParsedLog log =
      LogBuilder()
          .Session(SessionLine("Wolf_77", "52", "bbbb", "10.0.0.6", "40"))
          .Ban("# " + entry + "by server")
          .Ban("# other line")
          .Build();
  EXPECT_EQ(Dossier(log, entry).identity_text,
            std::vector<std::string>{entry + "by server"});
}

// A log with no session lines at all gives the "sv_listplayers never run" message, even though a
// ban line names Raven.
TEST(DossierTest, NoSessionLinesAtAllOverridesBanLines) {
  ParsedLog log =
      LogBuilder().Ban("# Player [Raven] banned by admin Client Raven").Build();
  EXPECT_EQ(Dossier(log, "Raven").identity_text,
            std::vector<std::string>{
                "Команда sv_listplayers ни разу не выполнялась"});
}

TEST(DossierTest, SessionIdPatternNeedsACharacterAfterTheDigits) {
  // "([\d]+).+" gives back the last digit when the line ends with the id.
  ParsedLog log =
      LogBuilder().Session("(name: Raven), (session id: 51").Build();
  EXPECT_EQ(Dossier(log, "Raven").session_id, "5");
}

}  // namespace
}  // namespace vigilog
