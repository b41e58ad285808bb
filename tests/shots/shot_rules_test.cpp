// The small text rules shared by the row assessment, the scan and the hints.
#include "shots/shot_rules.h"

#include <gtest/gtest.h>

#include "log/extractors.h"
#include "shots/frag_layout.h"
#include "shots/shot_patterns.h"

namespace vigilog::shots {
namespace {

// A value counts as listed only as a whole item: it must start the list or follow a blank or ";",
// and be followed directly by ";"; for example, "37.50" inside "137.50" fails because a digit
// precedes it.
TEST(InHitImpulseList, ListTest) {
  struct Case {
    std::string_view list, value;
    bool listed;
  } cases[] = {
      {"0.00; 37.50; 50.00;", "0.00", true},     // at the start
      {"0.00; 37.50; 50.00;", "37.50", true},    // after a blank
      {"0.00;37.50;50.00;", "37.50", true},      // after ";"
      {"0.00; 37.50; 50.00;", "50.00", true},    // the last one
      {"0.00; 137.50; 50.00;", "37.50", false},  // part of another value
      {"0.00; 37.500; 50.00;", "37.50", false},
      {"0.00; 37.50 ;", "37.50", false},  // not followed by ";"
      {"0.00; 37.50", "37.50", false},
      {"; ;", "", false},  // no value is never listed
      {"", "0.00", false},
  };
  // The list and value are streamed on failure because the cases carry no names.
  for (const Case& c : cases)
    EXPECT_EQ(InHitImpulseList(c.list, c.value), c.listed)
        << c.list << " / " << c.value;
}

// ReduceLimitText keeps the part after ";" with its leading blank dropped, so "0.5; 0.55" gives
// "0.55"; text without ";" is kept whole, and nothing after ";" gives "".
TEST(ReduceLimitText, KeepsWhatFollowsTheSeparator) {
  EXPECT_EQ(ReduceLimitText("0.5; 0.55"), "0.55");
  EXPECT_EQ(ReduceLimitText("0.55"), "0.55");
  EXPECT_EQ(ReduceLimitText(""), "");
  EXPECT_EQ(ReduceLimitText("0.5;"), "");
  EXPECT_EQ(ReduceLimitText("0.5; "), "");
  EXPECT_EQ(ReduceLimitText("0.5;1.55"), "1.55");  // typed without the blank
}

// The key is cut as at most five characters from the given position; with the flag set, the minus
// is dropped after the cut, so "-12.345" becomes "-12.3" and then "12.3". The same storage is
// passed to every call.
TEST(CutApKey, FiveCharactersFromTheMapPosition) {
  std::string storage;
  EXPECT_EQ(CutApKey("K_AP 0.10", 5, false, storage), "0.10");
  EXPECT_EQ(CutApKey("K_AP -0.10", 5, false, storage), "-0.10");
  EXPECT_EQ(CutApKey("AP=0.10", 3, false, storage), "0.10");
  EXPECT_EQ(CutApKey("AP=-0.10", 3, false, storage), "-0.10");
  EXPECT_EQ(CutApKey("AP=-0.10", 3, true, storage), "0.10");
  EXPECT_EQ(CutApKey("AP=-12.345", 3, true, storage),
            "12.3");  // five characters, then the minus
  EXPECT_EQ(CutApKey("AP=", 3, false, storage), "");
  EXPECT_EQ(CutApKey("", 5, true, storage), "");
}

// A cell's value is the number after its label, whether the label is followed by a blank or "=";
// with a "+" in the value only the part after it counts, so "HP 2+0.65" gives 0.65, and an empty
// cell gives nullopt.
TEST(CellValues, LabelsAndCompositePrefix) {
  EXPECT_EQ(HitPowerCellValue("HP 2+0.65"), 0.65);
  EXPECT_EQ(HitPowerCellValue("HIT=0.65"), 0.65);
  EXPECT_EQ(HitPowerCellValue("HIT=12+1.5"), 1.5);
  EXPECT_EQ(HitPowerCellValue(""), std::nullopt);
  EXPECT_EQ(HitImpulseCellValue("HIM=120.00"), 120.0);
  EXPECT_EQ(HitImpulseCellValue("HIM 120.00"), 120.0);
  EXPECT_EQ(HitImpulseCellValue("DIST 35.20"), 35.2);
  EXPECT_EQ(HitImpulseCellValue("DST=35.20"), 35.2);
  EXPECT_EQ(HitImpulseCellValue(""), std::nullopt);
}

// FirstDecimal needs digits on both sides of the point: in "12a3.4 5.6" the first such run is
// "3.4", and "1. .5 7" has none. The level prefix is stripped only in lowercase, and brackets go
// with it.
TEST(ShotPatterns, FirstDecimalAndLevelPrefix) {
  EXPECT_EQ(FirstDecimal("HIM=120.00"), "120.00");
  EXPECT_EQ(FirstDecimal("12a3.4 5.6"), "3.4");
  EXPECT_EQ(FirstDecimal("1. .5 7"), "");
  EXPECT_EQ(StripLevelPrefix("[level_prefix_mp_wpn_ak74u]"), "mp_wpn_ak74u");
  EXPECT_EQ(StripLevelPrefix("level_prefix_MP_wpn_x"), "level_prefix_MP_wpn_x");
  EXPECT_EQ(StripLevelPrefix("mp_wpn_abc"), "mp_wpn_abc");
  // One-character nicks of punctuation are still read as victim and killer; a line with a
  // bracketed weapon instead of "from" yields no victim.
  const KillParticipants who =
      ExtractVictimKillerFrom("- killed by & from mp_wpn_abc HIT=1.0");
  EXPECT_EQ(who.victim, "-");
  EXPECT_EQ(who.killer, "&");
  EXPECT_TRUE(
      ExtractVictimKillerFrom("Raven killed by Wolf [mp_wpn_abc] HIT=1.0")
          .victim.empty());
}

}  // namespace
}  // namespace vigilog::shots
