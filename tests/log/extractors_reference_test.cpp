// The hand-written extractors against the patterns they implement: the same
// match, at the same place, on crafted lines and on many lines made of the
// pieces the patterns care about.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "reference_extractors.h"

namespace vigilog {
namespace {

// Equal texts at the same offset of the line (a literal answer, as the
// composite test gives, is compared by text).
::testing::AssertionResult SameMatch(std::string_view line,
                                     std::string_view fast,
                                     std::string_view slow) {
  auto offset = [&](std::string_view v) -> long {
    if (v.empty()) return -1;
    if (v.data() < line.data() || v.data() + v.size() > line.data() + line.size())
      return -2;
    return v.data() - line.data();
  };
  if (fast == slow && offset(fast) == offset(slow))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "hand-written «" << fast << "» at " << offset(fast)
         << ", pattern «" << slow << "» at " << offset(slow);
}

void ExpectAllAgree(const std::string& line) {
  for (const reference::Pair& p : reference::Pairs()) {
    EXPECT_TRUE(SameMatch(line, p.fast(line), p.slow(line)))
        << p.name << " on «" << line << "»";
  }
}

TEST(ExtractorReferenceTest, CraftedLines) {
  const char* lines[] = {
      "",
      "killed by",
      "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 "
      "HIM=120.00",
      "Wolf_77 [mp_wpn_bm16] Raven HT 3 HP 2+0.65 BT 1 DIST 35.20 K_AP -0.10",
      "a killed killed by b from c ",
      "a  killed by b from c ",          // two blanks before "killed"
      "a killed by  b from c ",          // two blanks before the killer
      "a killed by b  from c ",          // two blanks before "from"
      "a killed by b from c",            // weapon at the end of the line
      "a killed by b fromage c ",
      "x [] y [a] z [[b]] [c]d [e]",     // brackets too short, not ending, last
      "x\t[mp_wpn_a]\ny [b] ",
      "x\v[mp_wpn_a] y",                 // a vertical tab is no blank
      "HIT=1+ HIT=2+0.5 HP 3.5",
      "HIT=12+.5 HP\t07+1.25",
      "HP 1+2.3.4 HIT=5..6 HIT=0.",
      "K_AP=1.0 K_AP -x AP=-0.5 AP=--1.0",
      "K_AP\t-2.25 xAP=1.5",
      "HIMX=1.0 HIM=x DIST=1.0 DIST 2.0 DST=3.0",
      "HHT=1 HT=x HT 22 BT=",
      "BT\f7 HT\v8",
      "DSTX=1.0 DST=.5 DS DST=9.75",
      "killedkilled by x from y killed by z from w ",
      "v killed\tby\rk\nfrom\fw ",
      "from from from from ",
      "[a] [b] [c] ",
      "(name: Raven), (session id: 1)",
      "(name : Raven), x (name: Wolf), ",
      "(name: ), (name:  a), (name:\ta),\t(name: b),",
      "(name: a),b), (name :x),y),\f",
      "(name\t: ),), (name  : a), (name: a),",
  };
  for (const char* line : lines) ExpectAllAgree(line);
}

TEST(ExtractorReferenceTest, GeneratedLines) {
  // Pieces that start, end or break the patterns' parts.
  const char* pieces[] = {
      "killed", "by",    "from", "killed by", " from ", "[", "]", "[mp_wpn_ak]",
      "[x",     "y]",    "HIT=", "HP",        "HT",     "BT", "=", "AP=",
      "K_AP",   "K_",    "AP",   "HIM",       "HIM=",   "DIST", "DST=", "DS",
      "-",      "+",     ".",    "0",         "12",     "3.5", "07.25", "x",
      "Raven",  "H",     "D",    "I",         "T",      "S",  " ",  " ",
      " ",      "  ",    "\t",   "\n",        "\r",     "\f", "\v", "Волк",
      "(name",  ":",     "),",   ")",         ",",      "(name: ", "(name : ",
  };
  constexpr int kPieces = sizeof pieces / sizeof pieces[0];
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> piece(0, kPieces - 1);
  std::uniform_int_distribution<int> length(1, 24);
  for (int i = 0; i < 60000; ++i) {
    std::string line;
    for (int n = length(random); n > 0; --n) line += pieces[piece(random)];
    ExpectAllAgree(line);
    if (HasFailure()) break;  // one wrong line says enough
  }
}

}  // namespace
}  // namespace vigilog
