// genlog: one seed gives one log; encodings, marks and line ends are as asked;
// every line kind of the grammar is there; signed logs carry consistent hash
// tokens; shots stay under the weapons' limits except the asked-for share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "gen_options.h"
#include "generator.h"
#include "sink.h"
#include "support/temp_dir.h"
#include "text/cp1251.h"
#include "weapon_facts.h"

namespace genlog {
namespace {

// Forces the options' encoding and line end to match the sink's, so generator and sink agree on
// them, and seeds the sink from the same seed. It expects Generate to report success, then returns
// the sink's whole text.
std::string Make(GenOptions options, Encoding encoding = Encoding::kUtf8, LineEnd end = LineEnd::kLf) {
  options.encoding = encoding;
  options.line_end = end;
  Sink sink(encoding, end, nullptr, options.seed);
  EXPECT_TRUE(Generate(options, sink));
  return sink.Text();
}

// Options that stop after n lines and keep every other default; the seed is 7 unless given.
GenOptions Lines(std::uint64_t n, std::uint64_t seed = 7) {
  GenOptions o;
  o.max_lines = n;
  o.seed = seed;
  return o;
}

// Splits on '\n' only, so CR bytes stay inside the lines; callers pass LF text. A last line
// without a newline is still returned.
std::vector<std::string> SplitLf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Has(std::string_view line, std::string_view token) { return line.find(token) != std::string_view::npos; }

// Reads two bytes per unit. A high surrogate with two more bytes behind it is joined with the next
// unit: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A trailing odd byte is
// dropped because the loop needs i + 1 < size.
std::string Utf16ToUtf8(std::string_view bytes, bool little) {
  std::string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    char32_t unit = little ? (b << 8 | a) : (a << 8 | b);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const auto c = static_cast<unsigned char>(bytes[i + 2]), d = static_cast<unsigned char>(bytes[i + 3]);
      const char32_t low = little ? (d << 8 | c) : (c << 8 | d);
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    vigilog::AppendUtf8(unit, out);
  }
  return out;
}

// The kind tests of the line grammar, as plain substring tests.
constexpr std::string_view kExcluded[] = {"meshes\\brkbl", "[breakable_object]", "mp_lv_rad",
                                          "level_prefix_mp_actor", "physic_destroyable_object"};
// True when the line names any of the level-object tokens above.
bool Excluded(std::string_view l) {
  for (auto t : kExcluded)
    if (Has(l, t)) return true;
  return false;
}
// Returns 1 to 5 for a kill line's dialect and 0 for any other line. Excluded objects are tested
// first, so a shot at one never counts as a kill. Lines without "killed by" are dialect 1 or 2
// when they have HP and K_AP. Lines with it are tested for HIM= before DST=, so a line holding
// both counts as 3 or 4.
int KillDialect(std::string_view l) {
  if (Excluded(l)) return 0;
  if (!Has(l, "killed by")) {
    if (Has(l, "HP") && Has(l, "K_AP")) return Has(l, "HIM") && Has(l, "BT") ? 1 : 2;
    return 0;
  }
  if (Has(l, "HIT=") && Has(l, "HIM=")) return Has(l, "BT=") ? 3 : 4;
  if (Has(l, "HIT=") && Has(l, "DST=")) return 5;
  return 0;
}
// Bleeding, anomaly, radiation and "отНож" mark a special kill on their own. The other markers
// count only on a line that also says "killed".
bool Special(std::string_view l) {
  if (Has(l, "died from bleeding") || Has(l, " by anomaly") || Has(l, " by radiation") || Has(l, "отНож"))
    return true;
  return Has(l, "killed") && (Has(l, "в голову") || Has(l, "himself") || Has(l, "with_eyeshot") ||
                              Has(l, "от Нож") || Has(l, "Граната Ф"));
}

// A label is absent until first seen, so readers go through count() before at().
struct KindCounts {
  std::map<std::string, int> kinds;
  std::map<int, int> dialects;
};

// Expects UTF-8 with LF ends. One line can raise several labels; a bleeding death, for example,
// raises both "special" and its own marker.
KindCounts Classify(const std::string& utf8_lf) {
  KindCounts c;
  for (const std::string& l : SplitLf(utf8_lf)) {
    if (Has(l, "'xrCore' build")) ++c.kinds["build"];
    if (Has(l, " connected")) ++c.kinds["connect"];
    if (Has(l, " disconnected")) ++c.kinds["disconnect"];
    if (const int d = KillDialect(l)) ++c.dialects[d];
    if (Excluded(l)) ++c.kinds["excluded"];
    if (Has(l, "blocked")) ++c.kinds["blocked"];
    if (Has(l, "session id") || Has(l, "session_id")) ++c.kinds["session"];
    if (Has(l, "Чат")) ++c.kinds["chat"];
    if (Has(l, "banned by")) ++c.kinds["banned"];
    if (Special(l)) ++c.kinds["special"];
    // Each marker is counted on its own so a test can demand every special kind, not just one of
    // them.
    for (auto marker : {"в голову", "himself", "with_eyeshot", "от Нож", "отНож", "Граната Ф",
                        "died from bleeding", " by anomaly", " by radiation"})
      if (Has(l, marker)) ++c.kinds[marker];
  }
  return c;
}

// With mixed line ends, the choice of end must also come from the seed for the two runs to match
// byte for byte.
TEST(Genlog, SameSeedSameBytesOtherSeedOtherLog) {
  const GenOptions a = Lines(500, 42);
  EXPECT_EQ(Make(a, Encoding::kCp1251, LineEnd::kMixed), Make(a, Encoding::kCp1251, LineEnd::kMixed));
  EXPECT_NE(Make(a), Make(Lines(500, 43)));
}

// The UTF-8 output is the reference; every other encoding must decode back to exactly that text.
TEST(Genlog, EveryEncodingHoldsTheSameTextBehindItsMark) {
  const GenOptions o = Lines(400);
  const std::string reference = Make(o, Encoding::kUtf8);
  ASSERT_TRUE(vigilog::IsValidUtf8(reference));
  ASSERT_TRUE(Has(reference, "Чат"));

  const std::string cp1251 = Make(o, Encoding::kCp1251);
  EXPECT_EQ(vigilog::Cp1251ToUtf8(cp1251), reference);
  EXPECT_TRUE(Has(cp1251, "\xD7\xE0\xF2"));  // "Чат" in Windows-1251
  EXPECT_FALSE(vigilog::IsValidUtf8(cp1251));  // read as Windows-1251, not as UTF-8

  const std::string bom = Make(o, Encoding::kUtf8Bom);
  EXPECT_EQ(bom, "\xEF\xBB\xBF" + reference);

  const std::string le = Make(o, Encoding::kUtf16Le);
  ASSERT_GE(le.size(), 2u);
  EXPECT_EQ(le.substr(0, 2), "\xFF\xFE");
  // Every UTF-16 unit, the mark included, takes two bytes.
  EXPECT_EQ(le.size() % 2, 0u);
  EXPECT_EQ(Utf16ToUtf8(std::string_view(le).substr(2), true), reference);

  const std::string be = Make(o, Encoding::kUtf16Be);
  EXPECT_EQ(be.substr(0, 2), "\xFE\xFF");
  EXPECT_EQ(Utf16ToUtf8(std::string_view(be).substr(2), false), reference);
}

TEST(Genlog, LineEndsAreTheOnesAsked) {
  struct Case {
    LineEnd end;
    int crlf, lf, cr;  // 1: every line ends so; 0: none does; -1: some do
  };
  const Case cases[] = {{LineEnd::kCrLf, 1, 0, 0}, {LineEnd::kLf, 0, 1, 0}, {LineEnd::kCr, 0, 0, 1},
                        {LineEnd::kMixed, -1, -1, -1}};
  for (const Case& c : cases) {
    const std::string text = Make(Lines(300), Encoding::kCp1251, c.end);
    int crlf = 0, lf = 0, cr = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A CR followed by LF counts once as CRLF, and the index skips the LF so it is not counted
      // again as a lone LF.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++crlf, ++i;
      } else if (text[i] == '\r') {
        ++cr;
      } else if (text[i] == '\n') {
        ++lf;
      }
    }
    // Each of the 300 lines ends with exactly one break, the last included, so the three counts
    // add up to the line count.
    EXPECT_EQ(crlf + lf + cr, 300) << static_cast<int>(c.end);
    auto check = [](int expect, int count) { return expect == 1 ? count == 300 : expect == 0 ? count == 0 : count > 0; };
    EXPECT_TRUE(check(c.crlf, crlf) && check(c.lf, lf) && check(c.cr, cr))
        << static_cast<int>(c.end) << ": crlf " << crlf << " lf " << lf << " cr " << cr;
    EXPECT_TRUE(text.back() == '\n' || text.back() == '\r');
  }
}

// The opening round plans every line kind, so all labels must show even in 600 lines. Only the
// asked dialect may appear, and the default one-third kill share gives well over 100 kill lines.
TEST(Genlog, EachDialectLogHoldsEveryLineKind) {
  for (int dialect = 1; dialect <= 5; ++dialect) {
    GenOptions o = Lines(600);
    o.dialects = {dialect};
    const KindCounts c = Classify(Make(o));
    for (const char* kind : {"build", "connect", "disconnect", "excluded", "blocked", "session", "chat", "banned",
                             "special", "в голову", "himself", "with_eyeshot", "от Нож", "отНож", "Граната Ф",
                             "died from bleeding", " by anomaly", " by radiation"}) {
      EXPECT_GT(c.kinds.count(kind) ? c.kinds.at(kind) : 0, 0) << "dialect " << dialect << ": no " << kind;
    }
    // ASSERT, so that begin() below is valid.
    ASSERT_EQ(c.dialects.size(), 1u) << "dialect " << dialect;
    EXPECT_EQ(c.dialects.begin()->first, dialect);
    EXPECT_GT(c.dialects.begin()->second, 100);
  }
}

TEST(Genlog, MixedDialectsAllAppearAndKillShareHolds) {
  GenOptions o = Lines(6000);
  o.dialects = {3, 1, 5};
  const KindCounts c = Classify(Make(o));
  int kills = 0;
  for (int d : {1, 3, 5}) {
    EXPECT_GT(c.dialects.count(d) ? c.dialects.at(d) : 0, 0) << d;
    kills += c.dialects.count(d) ? c.dialects.at(d) : 0;
  }
  // count() is 0 or 1, so the sum is 0 only when neither unasked dialect appears.
  EXPECT_EQ(c.dialects.count(2) + c.dialects.count(4), 0u);
  // Dialect() returns the first named with chance 0.7 and otherwise picks evenly among the rest.
  // Here that is about 70% for 3 against about 15% each for 1 and 5.
  EXPECT_GT(c.dialects.at(3), c.dialects.at(1));  // the first named is the usual one
  // About 2000 kill lines are expected in 6000.
  EXPECT_NEAR(kills / 6000.0, 1.0 / 3, 0.05);
}

TEST(Genlog, BuildLineFollowsTheEdition) {
  struct Case {
    Edition edition;
    int build;
    const char* line;  // nullptr: no build line
  };
  // Editions map through BuildOf. kNone gives build 0, which skips the build line; a nonzero build
  // overrides the edition's number.
  const Case cases[] = {{Edition::kSoc, 0, "'xrCore' build 3312, "},
                        {Edition::kCs, 0, "'xrCore' build 3795, "},
                        {Edition::kCop, 0, "'xrCore' build 3967, "},
                        {Edition::kNone, 0, nullptr},
                        {Edition::kCs, 3800, "'xrCore' build 3800, "}};
  for (const Case& c : cases) {
    GenOptions o = Lines(200);
    o.edition = c.edition;
    o.build = c.build;
    const std::string text = Make(o);
    if (c.line) {
      // The leading "\n" makes the build text start a line. It is never the first line, because "*
      // Log file has been created" always comes first.
      EXPECT_TRUE(Has(text, std::string("\n") + c.line)) << c.line;
    } else {
      EXPECT_FALSE(Has(text, "xrCore"));
    }
  }
}

TEST(Genlog, ConsoleMarkersAndMarkerLikeNicksAppear) {
  // 20000 lines with seed 3, so that even the rarer line starts show up.
  GenOptions o = Lines(20000, 3);
  const std::string text = Make(o);
  for (const char* start : {"\n# srv: # ", "\n# srv: = ", "\n- ", "\n# ", "\n= ", "\n& "}) {
    EXPECT_TRUE(Has(text, start)) << start;
  }
  // A nick that looks like a marker, standing where the victim stands.
  EXPECT_TRUE(std::regex_search(text, std::regex("\n([-&#=] |# srv: # )?[-&#=] killed by ")));
}

TEST(Genlog, EvenASmallLogHasEveryStyleOfNick) {
  std::vector<std::string> nicks;
  for (const std::string& l : SplitLf(Make(Lines(100)))) {
    // Connect lines read "- NICK connected". Here 12 is 2 for "- " plus 10 for " connected": "-
    // Bob connected" has 15 bytes and yields "Bob".
    if (l.starts_with("- ") && l.ends_with(" connected")) nicks.push_back(l.substr(2, l.size() - 12));
  }
  auto any = [&](auto pred) { return std::any_of(nicks.begin(), nicks.end(), pred); };
  EXPECT_TRUE(any([](const std::string& n) { return n.find_first_of("[(<{") != std::string::npos; }));
  // Cyrillic letters U+0400 to U+04FF start with a UTF-8 lead byte from 0xD0.
  EXPECT_TRUE(any([](const std::string& n) { return static_cast<unsigned char>(n[0]) >= 0xD0; }));  // Cyrillic
  EXPECT_TRUE(any([](const std::string& n) { return n == "-" || n == "&" || n == "#" || n == "="; }));
  // Two players whose nicks differ only in letter case.
  EXPECT_TRUE(any([&](const std::string& a) {
    // a != b keeps a nick from matching itself, and the size test comes first so std::equal never
    // reads past b.
    return std::any_of(nicks.begin(), nicks.end(), [&](const std::string& b) {
      return a != b && a.size() == b.size() &&
             std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
    });
  }));
}

TEST(Genlog, SessionLinesCarryNickSessionHashIpAndPing) {
  // StartUp connects 16 players by default and the opening lists each of them in a session line,
  // which is why more than 10 are expected.
  for (Edition e : {Edition::kSoc, Edition::kCs, Edition::kCop}) {
    GenOptions o = Lines(400);
    o.edition = e;
    int sessions = 0;
    for (const std::string& l : SplitLf(Make(o))) {
      if (!Has(l, "session id") && !Has(l, "session_id")) continue;
      ++sessions;
      EXPECT_TRUE(std::regex_search(l, std::regex(R"(\(name(\s)?\:\s([^\s]+)\)\,\s)"))) << l;
      EXPECT_TRUE(std::regex_search(l, std::regex(R"(session[\s\_]id(\s)?\:\s([\d]+).+)"))) << l;
      // The hash is 32 lowercase letters or digits inside the closing parenthesis.
      EXPECT_TRUE(std::regex_search(l, std::regex(R"(hash(\s)?\:\s[a-z\d]{32}\))"))) << l;
      EXPECT_TRUE(std::regex_search(l, std::regex(R"(ip\:\s(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}))"))) << l;
      EXPECT_TRUE(std::regex_search(l, std::regex(R"(ping\:\s(\d{1,4}))"))) << l;
      EXPECT_TRUE(std::regex_search(l, std::regex(R"((\((player\s)?session[\s\_]id(\s)?\:\s[\d]+\)).+)"))) << l;
    }
    EXPECT_GT(sessions, 10);
  }
}

// Tokens may appear only on dialect 3 and 4 lines, and each killer must carry the same hash on
// every such line.
TEST(Genlog, SignedLogGivesEachKillerOneHashOnDialect3And4Lines) {
  GenOptions o = Lines(3000);
  o.dialects = {3, 4, 5};
  o.signed_tokens = true;
  const std::regex token(R"(\[hash\:([a-z\d]{32})\])");
  std::map<std::string, std::string> hash_of;
  int tokens = 0;
  for (const std::string& l : SplitLf(Make(o))) {
    const int d = KillDialect(l);
    std::smatch m;
    const bool has = std::regex_search(l, m, token);
    if (d != 3 && d != 4) {
      EXPECT_FALSE(Has(l, "[hash:")) << l;
      continue;
    }
    ASSERT_TRUE(has) << l;
    ++tokens;
    // 10 is the length of "killed by "; the killer's nick runs to the next space.
    const std::size_t k = l.find("killed by ") + 10;
    const std::string killer = l.substr(k, l.find(' ', k) - k);
    // emplace keeps the first hash seen for a nick, and every later line is compared with it.
    auto [it, fresh] = hash_of.emplace(killer, m[1].str());
    EXPECT_EQ(it->second, m[1].str()) << killer;
    // The token comes last, so that "killed by NICK from" stays whole.
    EXPECT_TRUE(Has(l, " killed by " + killer + " from ")) << l;
  }
  EXPECT_GT(tokens, 500);
  EXPECT_GT(hash_of.size(), 5u);

  // The same seed without signing must produce no token at all.
  o.signed_tokens = false;
  EXPECT_FALSE(Has(Make(o), "[hash:"));
}

// Highest hit power and impulse a weapon may log with a given piercing value;
// false when no ammunition of the weapon has that piercing.
bool LimitsOf(const EditionFacts& facts, std::string_view weapon, std::string_view ap, double& hit, double& impulse) {
  bool found = false;
  hit = impulse = 0;
  for (const WeaponFact& w : facts.weapons) {
    std::string_view name = w.section;
    // Grenade sections are compared without their first three characters, the form in which the
    // log names them.
    if (w.kind == WeaponKind::kGrenade) name.remove_prefix(3);
    if (name != weapon) continue;
    for (int i = 0; i < w.ammo_count; ++i) {
      // A weapon's ammunition is a run of ammo_count entries in facts.ammo, starting at
      // first_ammo.
      const AmmoFact& a = facts.ammo[static_cast<std::size_t>(w.first_ammo + i)];
      if (a.k_ap != ap) continue;
      found = true;
      // Maxima over all matching ammunition, so a shot is over the limit only when it exceeds
      // every one of them.
      hit = std::max(hit, a.hit_limit);
      impulse = std::max(impulse, a.impulse_limit);
    }
  }
  return found;
}

int CountSuspects(double share, std::uint64_t seed, int* kills_out) {
  GenOptions o = Lines(6000, seed);
  o.suspect_share = share;
  const EditionFacts facts = FactsOf(Edition::kCs);
  // Groups: 1 weapon, 2 an optional "N+" hit prefix, 3 hit, 4 piercing with two decimals, 5
  // impulse.
  const std::regex shot(R"(from (\S+) .*HIT=(\d+\+)?(\d+\.\d+) AP=(\d+\.\d\d) HIM=(\d+\.\d+))");
  int suspects = 0, kills = 0;
  for (const std::string& l : SplitLf(Make(o))) {
    if (KillDialect(l) != 3) continue;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(l, m, shot)) << l;
    ++kills;
    double hit, impulse;
    const bool known = LimitsOf(facts, m[1].str(), m[4].str(), hit, impulse);
    // A hit written with a "+" is suspect except on the four named weapons.
    const bool composite = m[2].matched && !Has(m[1].str(), "bm16") && !Has(m[1].str(), "toz34") &&
                           !Has(m[1].str(), "spas12") && !Has(m[1].str(), "wincheaster1300");
    // Unknown ammunition, a composite hit or a value above either maximum makes the shot suspect.
    if (!known || composite || std::stod(m[3].str()) > hit || std::stod(m[5].str()) > impulse) ++suspects;
  }
  *kills_out = kills;
  return suspects;
}

TEST(Genlog, ShotsStayUnderTheLimitsButForTheAskedShare) {
  int kills = 0;
  EXPECT_EQ(CountSuspects(0.0, 5, &kills), 0);
  EXPECT_GT(kills, 1500);
  const int suspects = CountSuspects(0.05, 5, &kills);
  EXPECT_NEAR(static_cast<double>(suspects) / kills, 0.05 * 0.93, 0.02);  // grenades are never judged
}

TEST(Genlog, ByteSizeEndsAtTheFirstLineEndPastIt) {
  GenOptions o;
  // No line limit, so only the byte size ends the log, at the first line end at or past 100000
  // bytes. The upper bound allows for that last line.
  o.max_bytes = 100000;
  for (Encoding e : {Encoding::kCp1251, Encoding::kUtf16Le}) {
    const std::string text = Make(o, e, LineEnd::kCrLf);
    EXPECT_GE(text.size(), 100000u);
    EXPECT_LT(text.size(), 100000u + 600u);
    // In UTF-16LE a CRLF takes four bytes: CR, zero, LF, zero.
    EXPECT_EQ(text.substr(text.size() - (e == Encoding::kCp1251 ? 2 : 4)),
              e == Encoding::kCp1251 ? std::string("\r\n") : std::string("\r\0\n\0", 4));
  }
}

TEST(Genlog, ParsesItsOptionTexts) {
  // Sizes are binary multiples: 1.5M is 1.5 × 1048576 = 1572864.
  EXPECT_EQ(ParseSize("1G"), 1ull << 30);
  EXPECT_EQ(ParseSize("64KiB"), 65536u);
  EXPECT_EQ(ParseSize("1.5M"), 1572864u);
  EXPECT_EQ(ParseSize("300"), 300u);
  EXPECT_FALSE(ParseSize("1X"));
  EXPECT_FALSE(ParseSize("-1G"));
  EXPECT_EQ(ParseDialects("1-3,5"), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_FALSE(ParseDialects("0"));
  EXPECT_FALSE(ParseDialects("6"));
  // A trailing comma leaves an empty last item, which fails.
  EXPECT_FALSE(ParseDialects("3,"));
  EXPECT_FALSE(ParseEncoding("koi8-r"));
  EXPECT_EQ(ParseEncoding("UTF16BE"), Encoding::kUtf16Be);
}

// The program itself: a file of the asked number of lines, help, refusal.
TEST(GenlogProgram, WritesTheFileItIsAskedFor) {
  // Runs the built program through the shell; paths are quoted in case they hold spaces.
  const std::string bin = std::string(VIGILOG_BIN_DIR) + "/genlog";
  const std::string out = testing::TempDir() + "genlog_test_out.log";
  ASSERT_EQ(std::system(("\"" + bin + "\" -o \"" + out + "\" --lines 77 --seed 9 --eol lf --signed").c_str()), 0);
  const std::string text = vigilog::testing::ReadBytes(out);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 77);
  GenOptions o = Lines(77, 9);
  o.signed_tokens = true;
  // The program's file must equal the in-memory log made with the same seed, signing, CP1251 and
  // LF.
  EXPECT_EQ(text, Make(o, Encoding::kCp1251, LineEnd::kLf));
  std::remove(out.c_str());

  EXPECT_EQ(std::system(("\"" + bin + "\" --help > /dev/null").c_str()), 0);
  // An unknown encoding and an unwritable path must both end with a nonzero status.
  EXPECT_NE(std::system(("\"" + bin + "\" -o \"" + out + "\" --encoding koi8 2> /dev/null").c_str()), 0);
  EXPECT_NE(std::system(("\"" + bin + "\" -o /nonexistent-dir/x.log 2> /dev/null").c_str()), 0);
}

}  // namespace
}  // namespace genlog
