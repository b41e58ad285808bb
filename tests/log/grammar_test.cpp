// The line grammar: kind tests, their order and double counting, marker
// removal, special kills, build, signed-log and session lines.
#include "log/grammar.h"
#include "log/token_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vigilog {
namespace {

// True when t occurs anywhere in s, with case mattering; an empty t matches every s because find
// returns 0 for it.
bool Has(std::string_view s, std::string_view t) {
  return s.find(t) != std::string_view::npos;
}

// The grammar read literally: one search per token on the working copy, in
// the order of the kind table. The scanner must agree with it on any line.
LineClass Reference(std::string_view line) {
  LineClass c;
  // Any of these five object names rules a line out of all three kill tests. The lambda is called
  // on the current working copy, so a name that marker removal cuts away no longer excludes the
  // later tests.
  auto excluded = [](std::string_view s) {
    return Has(s, "meshes\\brkbl") || Has(s, "[breakable_object]") ||
           Has(s, "mp_lv_rad") || Has(s, "level_prefix_mp_actor") ||
           Has(s, "physic_destroyable_object");
  };
  // Build and connect are judged on the line as it came in, before any marker is stripped.
  // "connected" also matches inside "disconnected", as OtherKinds expects.
  c.build = Has(line, "'xrCore' build");
  c.connect = Has(line, "connected");
  // The hit test needs "HP" and "K_AP" and no "killed by". Dialect 1 needs both "HIM" and "BT"
  // anywhere, even inside a nick; otherwise the dialect is 2.
  if (!Has(line, "killed by") && Has(line, "HP") && Has(line, "K_AP") &&
      !excluded(line)) {
    c.hit_dialect = Has(line, "HIM") && Has(line, "BT") ? 1 : 2;
    // The working copy is replaced by the stripped one, so every later test reads the line without
    // its markers. True picks the hit-line marker rules; the two kill tests pass false, and the
    // two rule sets differ, as the last two cases of KillLinesAndDialects show.
    line = c.hit_line = StripConsoleMarkers(line, true);
  }
  // This test runs on whatever the hit test left. Dialect 3 needs "BT=" with its equals sign, so a
  // bare "BT" gives dialect 4.
  if (Has(line, "killed by") && Has(line, "HIT=") && Has(line, "HIM=") &&
      !excluded(line)) {
    c.him_dialect = Has(line, "BT=") ? 3 : 4;
    line = c.him_line = StripConsoleMarkers(line, false);
  }
  // This test does not depend on the previous one. A line with both "HIM=" and "DST=" passes both
  // and counts as a kill line twice, and markers are stripped a second time from the already
  // stripped copy.
  if (Has(line, "killed by") && Has(line, "HIT=") && Has(line, "DST=") &&
      !excluded(line)) {
    c.dst = true;
    line = c.dst_line = StripConsoleMarkers(line, false);
  }
  // The remaining kinds read the final working copy, so stripping can remove a token they would
  // otherwise have found.
  c.line = line;
  c.blocked = Has(line, "blocked");
  c.session = Has(line, "session id") || Has(line, "session_id");
  c.chat = Has(line, "Чат");
  c.banned = Has(line, "banned by");
  c.special = IsSpecialKillLine(line);
  return c;
}

// Flattens every field of a LineClass into one string, so a single EXPECT_EQ compares a whole
// classification and prints all fields when the scanner and Reference disagree.
std::string Describe(const LineClass& c) {
  std::string s;
  s += "build=" + std::to_string(c.build) +
       " connect=" + std::to_string(c.connect);
  s += " hit=" + std::to_string(c.hit_dialect) + "[" + std::string(c.hit_line) +
       "]";
  s += " him=" + std::to_string(c.him_dialect) + "[" + std::string(c.him_line) +
       "]";
  s += " dst=" + std::to_string(c.dst) + "[" + std::string(c.dst_line) + "]";
  s += " blocked=" + std::to_string(c.blocked) +
       " session=" + std::to_string(c.session);
  s +=
      " chat=" + std::to_string(c.chat) + " banned=" + std::to_string(c.banned);
  s += " special=" + std::to_string(c.special) + " line=[" +
       std::string(c.line) + "]";
  return s;
}

// One expected classification; a dialect of 0 or a false dst means that kill test did not pass.
struct KindCase {
  std::string line;
  int hit_dialect;
  int him_dialect;
  bool dst;
  std::string stored;  // the kill line as stored ("" when none)
};

TEST(ClassifyLineTest, KillLinesAndDialects) {
  const KindCase cases[] = {
      {"Wolf_77 [mp_wpn_bm16] Raven HT 3 HP 0.65 BT 1 HIM 120.00 K_AP 0.10", 1,
       0, false,
       "Wolf_77 [mp_wpn_bm16] Raven HT 3 HP 0.65 BT 1 HIM 120.00 K_AP 0.10"},
      {"Wolf_77 [mp_wpn_bm16] Raven HP 2+0.65 DIST 35.20 K_AP -0.10", 2, 0,
       false, "Wolf_77 [mp_wpn_bm16] Raven HP 2+0.65 DIST 35.20 K_AP -0.10"},
      // "BT" anywhere (here inside a nick) makes dialect 1; "HP" inside a word
      // counts.
      {"BTR [mp_wpn_ak74] Raven HP 0.5 K_AP 0.1 HIM 1.0", 1, 0, false,
       "BTR [mp_wpn_ak74] Raven HP 0.5 K_AP 0.1 HIM 1.0"},
      {"xHPx [mp_wpn_ak74] Raven K_AP 0.1", 2, 0, false,
       "xHPx [mp_wpn_ak74] Raven K_AP 0.1"},
      {"Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 "
       "HIM=120.00",
       0, 3, false,
       "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 "
       "HIM=120.00"},
      {"Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 "
       "HIM=120.00",
       0, 4, false,
       "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 "
       "HIM=120.00"},
      {"Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 "
       "DST=35.20",
       0, 0, true,
       "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 "
       "DST=35.20"},
      // Both kill tests pass: a kill line twice.
      {"Raven killed by Wolf HIT=0.6 HIM=1.0 DST=3.0", 0, 4, true,
       "Raven killed by Wolf HIT=0.6 HIM=1.0 DST=3.0"},
      // Excluded objects are never kill lines.
      {"Raven killed by Wolf HIT=0.6 HIM=1.0 [breakable_object]", 0, 0, false,
       ""},
      {"x [mp_wpn_ak74] meshes\\brkbl HP 0.5 K_AP 0.1", 0, 0, false, ""},
      {"Raven killed by mp_lv_rad HIT=0.6 DST=1.0", 0, 0, false, ""},
      {"level_prefix_mp_actor killed by Wolf HIT=0.6 HIM=1.0", 0, 0, false, ""},
      {"physic_destroyable_object [mp_wpn] HP 0.1 K_AP 0.1", 0, 0, false, ""},
      // Case matters; a hit line must not contain "killed by".
      {"Raven Killed by Wolf HIT=0.6 HIM=1.0", 0, 0, false, ""},
      {"Raven killed by Wolf hit=0.6 HIM=1.0", 0, 0, false, ""},
      {"x [mp_wpn_ak74] y hp 0.5 K_AP 0.1", 0, 0, false, ""},
      {"a killed by b HP 0.5 K_AP 0.1", 0, 0, false, ""},
      // Console markers.
      {"# srv: # - Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 "
       "AP=0.10 HIM=120.00",
       0, 4, false,
       "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 "
       "HIM=120.00"},
      {"- killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 HIM=120.00",
       0, 4, false,
       "- killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 HIM=120.00"},
      {"& [mp_wpn_bm16] Raven HP 0.65 K_AP 0.10", 2, 0, false,
       "& [mp_wpn_bm16] Raven HP 0.65 K_AP 0.10"},
      {"# srv: # # a killed by b HIT=0.1 HIM=1.0", 0, 4, false,
       "a killed by b HIT=0.1 HIM=1.0"},
      {"- & a killed by b HIT=0.1 HIM=1.0", 0, 4, false,
       "& a killed by b HIT=0.1 HIM=1.0"},
      {"# srv: = = a killed by b HIT=0.1 HIM=1.0", 0, 4, false,
       "a killed by b HIT=0.1 HIM=1.0"},
      {"& # = - a [mp_wpn_x] b HP 0.1 K_AP 0.1", 2, 0, false,
       "a [mp_wpn_x] b HP 0.1 K_AP 0.1"},
      {"# [grenade_f1] b HP 0.1 K_AP 0.1", 2, 0, false,
       "# [grenade_f1] b HP 0.1 K_AP 0.1"},
      {"= [level_prefix_x] b HP 0.1 K_AP 0.1", 2, 0, false,
       "= [level_prefix_x] b HP 0.1 K_AP 0.1"},
      {"- [mp_actor] b HP 0.1 K_AP 0.1", 2, 0, false,
       "- [mp_actor] b HP 0.1 K_AP 0.1"},
      {"# killed by b HIT=0.1 DST=1.0", 0, 0, true,
       "# killed by b HIT=0.1 DST=1.0"},
      // A kill-line marker exception does not apply to hit lines and vice
      // versa.
      {"& killed x [mp_wpn_a] HP 0.1 K_AP 0.1", 2, 0, false,
       "killed x [mp_wpn_a] HP 0.1 K_AP 0.1"},
      {"& [mp_wpn_a] killed by b HIT=0.1 HIM=1.0", 0, 4, false,
       "[mp_wpn_a] killed by b HIT=0.1 HIM=1.0"},
  };
  // Each case is checked against its literal expectations and then against Reference, field by
  // field, through Describe.
  for (const KindCase& k : cases) {
    const LineClass c = ClassifyLine(k.line);
    EXPECT_EQ(c.hit_dialect, k.hit_dialect) << k.line;
    EXPECT_EQ(c.him_dialect, k.him_dialect) << k.line;
    EXPECT_EQ(c.dst, k.dst) << k.line;
    // A stored line is compared only for a kind that fired, since the other views are left as they
    // are.
    if (c.hit_dialect) {
      EXPECT_EQ(c.hit_line, k.stored) << k.line;
    }
    if (c.him_dialect) {
      EXPECT_EQ(c.him_line, k.stored) << k.line;
    }
    // When both kill tests fire, dst_line comes from stripping him_line again and can differ from
    // it, so only him_line is held to the stored text.
    if (c.dst && !c.him_dialect) {
      EXPECT_EQ(c.dst_line, k.stored) << k.line;
    }
    // The case table and the literal reading must agree as well, including the fields this table
    // does not list.
    EXPECT_EQ(Describe(c), Describe(Reference(k.line))) << k.line;
  }
}

TEST(ClassifyLineTest, SecondKillTestSeesTheStrippedLineAndStripsAgain) {
  // Dialect 4 removes "# " once; the distance test then removes the second "#
  // ".
  const LineClass c = ClassifyLine("# # a killed by b HIT=0.1 HIM=1.0 DST=2.0");
  EXPECT_EQ(c.him_line, "# a killed by b HIT=0.1 HIM=1.0 DST=2.0");
  EXPECT_EQ(c.dst_line, "a killed by b HIT=0.1 HIM=1.0 DST=2.0");
  // The working copy that later kinds read is the last one stripped.
  EXPECT_EQ(c.line, c.dst_line);
}

// Lines for the kinds other than kill lines. Each case also asserts that no kill test fires.
// "blocked banned by" shows that flags are independent and several may be set at once.
TEST(ClassifyLineTest, OtherKinds) {
  struct Other {
    std::string line;
    bool build, connect, blocked, session, chat, banned, special;
  };
  const Other cases[] = {
      {"'xrCore' build 3312, Dec 1 2008", true, false, false, false, false,
       false, false},
      {"Raven disconnected", false, true, false, false, false, false, false},
      {"Client Raven blocked by admin", false, false, true, false, false, false,
       false},
      {"(name: Raven), (session id: 5)", false, false, false, true, false,
       false, false},
      {"player session_id: 5", false, false, false, true, false, false, false},
      {"Чат: Raven: привет", false, false, false, false, true, false, false},
      {"Raven banned by admin", false, false, false, false, false, true, false},
      {"Raven blocked banned by x", false, false, true, false, false, true,
       false},
      {"Raven killed by Wolf_77 в голову", false, false, false, false, false,
       false, true},
      {"Raven killed himself", false, false, false, false, false, false, true},
      {"Raven killed with_eyeshot", false, false, false, false, false, false,
       true},
      {"Raven killed от Нож", false, false, false, false, false, false, true},
      {"Raven killed Граната Ф1", false, false, false, false, false, false,
       true},
      {"Raven died from bleeding", false, false, false, false, false, false,
       true},
      {"Raven killed by anomaly", false, false, false, false, false, false,
       true},
      {"Raven by radiation", false, false, false, false, false, false, true},
      {"Raven отНож", false, false, false, false, false, false, true},
      {"Raven himself", false, false, false, false, false, false, false},
      {"Raven by anomalyx", false, false, false, false, false, false, true},
      {"Raven  by anomaly", false, false, false, false, false, false, true},
      {"Raven-by anomaly", false, false, false, false, false, false, false},
      {"session  id", false, false, false, false, false, false, false},
  };
  for (const Other& o : cases) {
    const LineClass c = ClassifyLine(o.line);
    EXPECT_EQ(c.build, o.build) << o.line;
    EXPECT_EQ(c.connect, o.connect) << o.line;
    EXPECT_EQ(c.blocked, o.blocked) << o.line;
    EXPECT_EQ(c.session, o.session) << o.line;
    EXPECT_EQ(c.chat, o.chat) << o.line;
    EXPECT_EQ(c.banned, o.banned) << o.line;
    EXPECT_EQ(c.special, o.special) << o.line;
    // The bool dst is promoted to int, so the sum is zero only when no kill test passed.
    EXPECT_EQ(c.hit_dialect + c.him_dialect + c.dst, 0) << o.line;
  }
}

TEST(ClassifyLineTest, MarkerRemovalCanCutALeadingBlankToken) {
  // " by anomaly" begins with the blank of the "- " marker: once the marker
  // is gone, the line no longer holds the token.
  const LineClass cut =
      ClassifyLine("- by anomaly killed by x HIT=0.1 HIM=1.0");
  // The him test removed "- ", and the special test then reads the stripped copy.
  EXPECT_EQ(cut.him_line, "by anomaly killed by x HIT=0.1 HIM=1.0");
  // The special test reads the stripped copy, which no longer holds " by anomaly" with its leading
  // blank.
  EXPECT_FALSE(cut.special);
  // The same line without the kill parameters keeps its marker and is special.
  EXPECT_TRUE(ClassifyLine("- by anomaly killed by x").special);
}

// Random lines from the grammar's fragments: the one-scan classifier must
// agree with the literal reading everywhere.
TEST(ClassifyLineTest, AgreesWithTheLiteralReadingOnRandomLines) {
  // Fragments include the markers, every token, near misses such as "killed" or "session", and
  // single letters. Random joins therefore make tokens whole or cut across fragment borders.
  const std::vector<std::string> parts = {
      "# srv: # ",
      "# srv: = ",
      "& ",
      "# ",
      "= ",
      "- ",
      "killed by",
      "killed",
      " by",
      "by ",
      "HP",
      "HP 0.5",
      "K_AP",
      "K_AP 0.1",
      "HIM",
      "HIM=",
      "HIT=",
      "DST=",
      "BT",
      "BT=",
      "=",
      "meshes\\brkbl",
      "[breakable_object]",
      "mp_lv_rad",
      "level_prefix_mp_actor",
      "physic_destroyable_object",
      "blocked",
      "session id",
      "session_id",
      "session",
      "Чат",
      "banned by",
      "в голову",
      "himself",
      "with_eyeshot",
      "от Нож",
      "отНож",
      "Граната Ф",
      "died from bleeding",
      " by anomaly",
      " by radiation",
      "anomaly",
      "radiation",
      "'xrCore' build 3312",
      "connected",
      "[mp_wpn_",
      "[grenade_",
      "[level_prefix",
      "[mp_actor",
      "Raven",
      "Wolf_77",
      " ",
      "  ",
      "x",
      "Н",
      "ж",
      "\\",
      "'",
      "y",
      "h",
      "c",
      "s",
      "k",
      "g",
  };
  // A fixed seed makes any failing line reproducible from run to run.
  std::mt19937 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    // Each line has 1 to 12 fragments.
    const int n = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) line += parts[rng() % parts.size()];
    // ASSERT stops at the first disagreement, so the failure message shows one line.
    ASSERT_EQ(Describe(ClassifyLine(line)), Describe(Reference(line))) << line;

    // Every way of scanning finds the same tokens at the same places and
    // stops at the same line end, wherever the 16- and 32-byte steps fall.
    std::string text = std::string(rng() % 40, 'x') + line;
    // Between 0 and 39 'x' bytes go before the line to move it against the 16- and 32-byte steps.
    // Tokens after an optional LF or CR LF check that every scan stops at the line end and does
    // not report what lies beyond it.
    if (rng() % 2) text += rng() % 2 ? "\r\nkilled by HP" : "\nK_AP";
    detail::TokenHits want;
    // The byte-at-a-time scan is the reference that the wider scans must match.
    const char* want_end = detail::ScanLineWith(
        detail::ScanWidth::kByte, text.data(), text.data() + text.size(), want);
    for (auto width : {detail::ScanWidth::k16, detail::ScanWidth::k32}) {
      detail::TokenHits got;
      const char* got_end = detail::ScanLineWith(
          width, text.data(), text.data() + text.size(), got);
      if (!got_end) continue;  // not on this processor
      ASSERT_EQ(got_end, want_end) << text;
      ASSERT_EQ(got.mask, want.mask) << text;
      // Last positions are compared only for tokens found, as the mask reports them.
      for (int t = 0; t < detail::kTokenCount; ++t) {
        if ((want.mask >> t) & 1) {
          ASSERT_EQ(got.last[t], want.last[t]) << text;
        }
      }
    }
  }
}

// The number is the first four digits after "'xrCore' build" and one blank, which may be a space
// or a tab. Three digits or a second blank give nullopt.
TEST(GrammarTest, BuildLine) {
  EXPECT_EQ(ParseBuildLine("'xrCore' build 3312, Dec 1 2008"), 3312);
  EXPECT_EQ(ParseBuildLine("'xrCore' build 37951"), 3795);  // first four digits
  EXPECT_EQ(ParseBuildLine("'xrCore' build  3312"), std::nullopt);
  EXPECT_EQ(ParseBuildLine("'xrCore' build 331"), std::nullopt);
  EXPECT_EQ(ParseBuildLine("\"xrCore\" build 3312"),
            std::nullopt);  // the test needs quotes
  EXPECT_EQ(ParseBuildLine("'xrCore' build\t1234"), 1234);
  // The result is a number, so "0000" reads as 0.
  EXPECT_EQ(ParseBuildLine("'xrCore' build 0000"), 0);
}

// The stamp is the text after the backslash. The header test needs the backslash too.
TEST(GrammarTest, SignedLogHeaderAndStamp) {
  const std::string line1 =
      "----- BEGIN STALKER LOG \\2024.05.01 12:30:45.123 -----";
  EXPECT_TRUE(IsSignedLogHeader(line1));
  EXPECT_EQ(SignatureStamp(line1), "2024.05.01 12:30:45.123");
  // A stamp shorter than the full 23 characters is returned as it stands.
  EXPECT_EQ(SignatureStamp("----- BEGIN STALKER LOG \\2024"), "2024");
  // The stamp is cut at 23 letters, the length of a full stamp, and counted in characters rather
  // than UTF-8 bytes. The full header is not needed for this.
  EXPECT_EQ(SignatureStamp("LOG \\ыыыыыыыыыыыыыыыыыыыыыыыыыы"),
            "ыыыыыыыыыыыыыыыыыыыыыыы");
  EXPECT_FALSE(IsSignedLogHeader("----- BEGIN STALKER LOG 2024"));
}

// A hash token is exactly 32 lowercase hexadecimal digits inside "[hash:" and "]".
TEST(GrammarTest, HashTokenAndIdentityLine) {
  const std::string h32 = "0123456789abcdef0123456789abcdef";
  EXPECT_EQ(HashToken("a killed by b [hash:" + h32 + "] HIT=0.1"), h32);
  EXPECT_EQ(HashToken("[hash:" + h32.substr(1) + "]"), "");  // 31
  EXPECT_EQ(HashToken("[hash:" + h32 + "a]"), "");           // 33
  // Uppercase digits make the token invalid.
  EXPECT_EQ(HashToken("[hash:0123456789ABCDEF0123456789abcdef]"), "");
  // With two valid tokens, the first one is returned.
  EXPECT_EQ(HashToken("[hash:" + h32 + "] [hash:" + std::string(32, 'f') + "]"),
            h32);
  const std::string id = MakeIdentityLine("Raven", h32);
  EXPECT_EQ(id, "(name: Raven), (hash: " + h32 + ");");
  EXPECT_EQ(SessionNick(id), "Raven");
  EXPECT_EQ(SessionHash(id), h32);
  // An identity line has no session id field, so SessionId finds nothing in it.
  EXPECT_EQ(SessionId(id), "");
}

TEST(GrammarTest, SessionFields) {
  const std::string line =
      "(name: Raven), (session id: 51) (hash: 0a1b), (ip: 10.0.0.7), (ping: "
      "45)";
  EXPECT_EQ(SessionNick(line), "Raven");
  EXPECT_EQ(SessionId(line), "51");
  EXPECT_EQ(SessionHash(line), "0a1b");
  EXPECT_EQ(SessionIp(line), "10.0.0.7");
  EXPECT_EQ(SessionPing(line), "45");
  // With no blank after the colon the nick is not read, while blanks on both sides of the colon
  // are accepted.
  EXPECT_EQ(SessionNick("(name :Raven), "), "");
  EXPECT_EQ(SessionNick("(name : Raven), x"), "Raven");
  // The underscore spelling also allows blanks around the colon.
  EXPECT_EQ(SessionId("session_id : 7 x"), "7");
  EXPECT_EQ(SessionId("session id: 7"), "");  // ".+" wants one more character
  // The ping is cut to its first four digits.
  EXPECT_EQ(SessionPing("ping: 123456"), "1234");
}

}  // namespace
}  // namespace vigilog
