// The kill-line extractors, the composite-shot test and the scan's variants.
#include "log/extractors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vigilog {
namespace {

// One row of the table: the name that becomes the test's name, an extractor taking only the line,
// the line, and the text of the group it should return, where "" means no match.
struct Case {
  const char* name;
  std::function<std::string_view(std::string_view)> extract;
  std::string line;
  std::string expected;
};

// Holds no state; INSTANTIATE_TEST_SUITE_P below runs ReturnsTheGroup once for each Case.
class ExtractorTest : public ::testing::TestWithParam<Case> {};

TEST_P(ExtractorTest, ReturnsTheGroup) {
  const Case& c = GetParam();
  // A string_view compared with a std::string compares text only; where the view points into the
  // line is checked in ResultIsAViewIntoTheLine.
  EXPECT_EQ(c.extract(c.line), c.expected) << c.line;
}

// kD1 and kD2 put the weapon in brackets and the fields after blanks; kD3 and kD5 use "killed by …
// from" and fields after '='. kD2 carries the composite "2+0.65" and a negative K_AP, and kD5 has
// DST where the others have HIM, and no BT.
const std::string kD1 =
    "Wolf_77 [mp_wpn_bm16] Raven HT 3 HP 0.65 BT 1 HIM 120.00 K_AP 0.10";
const std::string kD2 =
    "Wolf_77 [mp_wpn_bm16] Raven HP 2+0.65 DIST 35.20 K_AP -0.10";
const std::string kD3 =
    "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 "
    "HIM=120.00";
const std::string kD5 =
    "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 DST=35.20";

// Binds the second argument, so that ExtractKiller fits the one-argument extract of Case; ScanKill
// does the same for ScanKiller. In the table, 1 and 2 go with bracketed lines and 3 with "killed
// by" lines.
auto Killer(int d) {
  return [d](std::string_view l) { return ExtractKiller(l, d); };
}
auto ScanKill(int d) {
  return [d](std::string_view l) { return ScanKiller(l, d); };
}

// The last argument names each instance after Case::name, so every name must be unique and made
// only of letters, digits and underscores, or gtest rejects the suite.
INSTANTIATE_TEST_SUITE_P(
    Fields, ExtractorTest,
    ::testing::Values(
        Case{"connect", ExtractConnectNick, "Raven connected", "Raven"},
        Case{"disconnect", ExtractConnectNick, "Raven disconnected", "Raven"},
        Case{"connect_alone", ExtractConnectNick, "connected", ""},
        Case{"connect_in_text", ExtractConnectNick,
             "x: Wolf_77 connected, ip 1", "Wolf_77"},
        Case{"killer_d1", Killer(1), kD1, "Wolf_77"},
        Case{"killer_weapon_last", Killer(1), "Wolf_77 [mp_wpn_bm16]", ""},
        Case{"killer_clan", Killer(2),
             "[Clan]Raven [mp_wpn_bm16] Wolf_77 HP 0.65 K_AP 0.10",
             "[Clan]Raven"},
        Case{"killer_d3", Killer(3), "Raven killed by Wolf_77", "Wolf_77"},
        Case{"scan_killer_needs_blank", ScanKill(3), "Raven killed by Wolf_77",
             ""},
        Case{"scan_killer_d3", ScanKill(3), kD3, "Wolf_77"},
        Case{"scan_killer_d1", ScanKill(1), kD1, "Wolf_77"},
        Case{"victim_d3", ExtractVictim, kD3, "Raven"},
        Case{"victim_d1_empty", ExtractVictim, kD1, ""},
        Case{"scan_victim", ScanVictim, kD5, "Raven"},
        Case{"weapon_from", ExtractWeapon,
             "Raven killed by Wolf_77 from mp_wpn_bm16 HIT=0.65 HIM=1.00",
             "mp_wpn_bm16"},
        Case{"weapon_bracketed_kill", ExtractWeapon,
             "Raven killed by Wolf_77 [mp_wpn_bm16] HIT=0.65 HIM=1.00",
             "[mp_wpn_bm16]"},
        Case{"weapon_fromage", ExtractWeapon,
             "Raven killed by fromage [mp_wpn_bm16] HIT=0.65 HIM=1.00", ""},
        Case{"weapon_d1", ExtractWeapon, kD1, "[mp_wpn_bm16]"},
        Case{"scan_weapon", ScanWeapon, kD3, "mp_wpn_bm16"},
        Case{"ht_eq", ExtractHT, kD3, "HT=3"},
        Case{"ht_blank", ExtractHT, kD1, "HT 3"},
        Case{"bt_eq", ExtractBT, kD3, "BT=1"},
        Case{"bt_blank", ExtractBT, kD1, "BT 1"},
        Case{"bt_none", ExtractBT, kD5, ""},
        Case{"hp_d1", ExtractHitPower, kD1, "HP 0.65"},
        Case{"hp_composite", ExtractHitPower, kD2, "HP 2+0.65"},
        Case{"hit_d3", ExtractHitPower, kD3, "HIT=0.65"},
        Case{"hit_needs_point", ExtractHitPower, "HIT=1 HP 3", ""},
        Case{"scan_hp_value", ScanHitPowerValue, kD2, "0.65"},
        Case{"ap_negative", ExtractArmourPiercing, kD2, "K_AP -0.10"},
        Case{"ap_d3", ExtractArmourPiercing, kD3, "AP=0.10"},
        Case{"scan_ap_value", ScanArmourPiercingValue, kD2, "0.10"},
        Case{"him_d1", ExtractHitImpulse, kD1, "HIM 120.00"},
        Case{"dist_d2", ExtractHitImpulse, kD2, "DIST 35.20"},
        Case{"him_d3", ExtractHitImpulse, kD3, "HIM=120.00"},
        Case{"dst_d5", ExtractHitImpulse, kD5, "DST=35.20"},
        Case{"scan_him_value", ScanHitImpulseValue, kD5, "35.20"},
        // "\s" is blank, tab, LF, CR or FF, not the vertical tab PCRE2 would
        // add.
        Case{"tab_is_blank", ExtractConnectNick, "Raven\tconnected", "Raven"},
        Case{"vertical_tab_is_no_blank", ExtractConnectNick, "Raven\vconnected",
             ""},
        // Case matters.
        Case{"case_hit", ExtractHitPower, "hit=0.5 hp 0.5", ""},
        Case{"case_killed", Killer(3), "Raven Killed by Wolf", ""}),
    [](const ::testing::TestParamInfo<Case>& info) {
      return std::string(info.param.name);
    });

// The line is copied into a local string so that the returned view can be checked to lie inside
// the very buffer that was passed, not in a copy or a literal.
TEST(ExtractorTest, ResultIsAViewIntoTheLine) {
  const std::string line = kD3;
  const std::string_view killer = ExtractKiller(line, 3);
  EXPECT_GE(killer.data(), line.data());
  EXPECT_LE(killer.data() + killer.size(), line.data() + line.size());
}

// Four threads make 2000 calls each on the same lines at once; the results must match the
// single-threaded answers. The misses are counted in an atomic so that the threads can increment
// it together.
TEST(ExtractorTest, PatternsAreSharedAcrossThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (ExtractKiller(kD3, 3) != "Wolf_77" ||
            ExtractHitImpulse(kD1) != "HIM 120.00")
          ++wrong;
      }
    });
  }
  // Every thread is joined first, so all 8000 calls have finished before the count is read.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

// hit_power is passed as the hit-power extractor would return it, and weapon with or without
// brackets; hlsostav is the third argument of IsCompositeShot.
struct CompositeCase {
  const char* hit_power;
  const char* weapon;
  bool hlsostav;
  bool expected;
};

// In these rows, the number before '+' counts by value: 1 and 01 give false, while 2, 02 and 3
// give true. A number far too big for 64 bits still gives true. "2+.65" gives false, as do each
// listed weapon and hlsostav false.
TEST(IsCompositeShotTest, Table) {
  const CompositeCase cases[] = {
      {"HP 2+0.65", "[mp_wpn_abc]", true, true},
      {"HIT=3+0.65", "mp_wpn_abc", true, true},
      {"HP 1+0.65", "[mp_wpn_abc]", true, false},
      {"HP 2+0.65", "[mp_wpn_toz34]", true, false},
      {"HP 2+0.65", "[grenade_f1]", true, false},
      {"HP 2+0.65", "[mp_wpn_bm16]", true, false},
      {"HP 2+0.65", "[mp_wpn_wincheaster1300]", true, false},
      {"HP 2+0.65", "[mp_wpn_spas12]", true, false},
      {"HP 2+0.65", "[mp_wpn_protecta]", true, false},
      {"HP 2+0.65", "[mp_wpn_abc]", false, false},
      {"HP 2+.65", "[mp_wpn_abc]", true, false},
      {"HP 0.65", "[mp_wpn_abc]", true, false},
      {"HP 02+0.65", "[mp_wpn_abc]", true, true},
      {"HP 01+0.65", "[mp_wpn_abc]", true, false},
      {"HP 99999999999999999999+0.65", "[mp_wpn_abc]", true, true},
  };
  // A failure prints all three inputs, since the row's place in the table is not shown.
  for (const auto& c : cases) {
    EXPECT_EQ(IsCompositeShot(c.hit_power, c.weapon, c.hlsostav), c.expected)
        << c.hit_power << " " << c.weapon << " " << c.hlsostav;
  }
}

}  // namespace
}  // namespace vigilog
