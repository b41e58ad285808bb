// The layouts and the assessment map as tables of data.
#include "shots/frag_layout.h"

namespace vigilog::shots {
namespace {

using S = CellSource;

// Indexed by dialect minus one: column count, each column's source, then the weapon, hit-power and
// hit-impulse columns and whether the composite test runs, which only the last layout turns off.
constexpr FragLayout kLayouts[5] = {
    {7,
     {S::kKiller, S::kWeapon, S::kHT, S::kHitPower, S::kBT, S::kHitImpulse,
      S::kArmourPiercing},
     1,
     3,
     5,
     true},
    {5,
     {S::kKiller, S::kWeapon, S::kHitPower, S::kHitImpulse, S::kArmourPiercing},
     1,
     2,
     3,
     true},
    {10,
     {S::kVictim, S::kKilledBy, S::kKiller, S::kFrom, S::kWeapon, S::kHT,
      S::kBT, S::kHitPower, S::kArmourPiercing, S::kHitImpulse},
     4,
     7,
     9,
     true},
    {9,
     {S::kVictim, S::kKilledBy, S::kKiller, S::kFrom, S::kWeapon, S::kHT,
      S::kHitPower, S::kArmourPiercing, S::kHitImpulse},
     4,
     6,
     8,
     true},
    {9,
     {S::kVictim, S::kKilledBy, S::kKiller, S::kFrom, S::kWeapon, S::kHT,
      S::kHitPower, S::kArmourPiercing, S::kHitImpulse},
     4,
     6,
     8,
     false},
};

struct MapEntry {
  int game_build;
  int dialect;
  AssessmentRow row;
};

// Each row's columns match its dialect's layout: build 3312 dialect 1 reads weapon 1, hit power 3,
// hit impulse 5 and armour piercing 6, as the first layout places them.
constexpr MapEntry kMap[] = {
    {3312, 1, {Edition::kSoC, 1, 3, 5, 6, 5, false, {1, 3, 5, 6}, 1}},
    {3795, 2, {Edition::kCS, 1, 2, 3, 4, 5, false, {1, 2, 3, 4}, 1}},
    {3795, 3, {Edition::kCS, 4, 7, 9, 8, 3, false, {4, 7, 8, 9}, 4}},
    {3795, 4, {Edition::kCS, 4, 6, 8, 7, 3, false, {4, 6, 7, 8}, 4}},
    {3967, 3, {Edition::kCoP, 4, 7, 9, 8, 3, false, {4, 7, 8, 9}, 4}},
    {3967, 5, {Edition::kCoP, 4, 6, 8, 7, 3, true, {4, 6, 7, 8}, 4}},
};

}  // namespace

const FragLayout* LayoutForDialect(int dialect) {
  return dialect >= 1 && dialect <= 5 ? &kLayouts[dialect - 1] : nullptr;
}

// Linear search where the first matching pair wins; the returned pointer refers to static data.
const AssessmentRow* AssessmentFor(int game_build, int dialect) {
  for (const MapEntry& e : kMap)
    if (e.game_build == game_build && e.dialect == dialect) return &e.row;
  return nullptr;
}

std::string_view CutApKey(std::string_view ap_cell, std::size_t from,
                          bool drop_minus, std::string& storage) {
  // A start past the cell's end gives an empty key, and substr clamps a short tail, so "12" from 0
  // gives "12".
  std::string_view key =
      from < ap_cell.size() ? ap_cell.substr(from, 5) : std::string_view();
  if (!drop_minus) return key;
  const std::size_t minus = key.find('-');
  if (minus == std::string_view::npos) return key;
  // A leading minus is dropped by narrowing the view, without copying.
  if (minus == 0) return key.substr(1);
  // An inner minus needs a copy: "ab-cd" becomes "abcd" in `storage`, so the returned view lasts
  // only while `storage` is unchanged.
  storage.assign(key.substr(0, minus));
  storage.append(key.substr(minus + 1));
  return storage;
}

}  // namespace vigilog::shots
