// The rules that mark suspicious values in a FragTable: the row assessment
// against the weapon tables and the hit-impulse marking of listed values,
// plus the small text tests the scan and the hints share with them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "settings/options.h"
#include "shots/frag_layout.h"
#include "shots/frag_table.h"
#include "shots/limit_cache.h"
#include "tables/weapon_table.h"

namespace vigilog::shots {

// Whether a hit-impulse value is in the list text (`hims`): the list holds
// " " + v + ";" or ";" + v + ";", or starts with v + ";". An empty value is
// never listed (a shot without a value must not match a stray " ;").
bool InHitImpulseList(std::string_view list, std::string_view value);

// The number of a hit-power cell («HIT=0.65», «HP 2+0.65» give 0.65) and of
// a hit-impulse cell («HIM=120.00», «DIST 35.20»); nullopt when no number.
std::optional<double> HitPowerCellValue(std::string_view cell);
std::optional<double> HitImpulseCellValue(std::string_view cell);

// Weapons the row assessment and the hints never judge.
bool IsUncheckedWeapon(std::string_view weapon, std::string_view column0);

// The weapon-table pair a kill line is judged by, from its weapon cell,
// armour-piercing cell and first cell: the weapon without brackets and level
// prefix, and the AP key the map cuts. `unchecked` for weapons never judged
// (the pair is then meaningless). The row assessment and the charts both use
// it, so a chart's limit is the limit the table colours by.
struct RowPair {
  std::string_view weapon;
  std::string_view ap_key;
  bool unchecked = false;
};
RowPair PairOfRow(std::string_view weapon_cell, std::string_view ap_cell,
                  std::string_view column0, const AssessmentRow& map,
                  std::string& key_storage);

// The over-limit rule of the row assessment: strictly above the limit (a
// value equal to its limit is fair).
inline bool OverLimit(double value, double limit) { return value > limit; }

// What the hit-impulse marking needs to know of one row.
struct HitImpulseFacts {
  bool has_value = false;
  bool considered = false;  // counted (not the player's own or mp_actor)
  bool listed = false;      // the value is in the list
  bool knife_exception = false;
};
HitImpulseFacts HitImpulseFactsOf(std::string_view weapon_cell,
                                  std::string_view column0,
                                  std::string_view hit_impulse_cell,
                                  std::string_view hims);
// Whether `listed_count` considered, listed rows (knife exceptions left
// out) make the marking apply: more than `maxhim`.
inline bool HitImpulseMarkingApplies(std::size_t listed_count, double maxhim) {
  return static_cast<double>(listed_count) > maxhim;
}

// The row assessment of `row` (colours only; the texts never change). Runs
// only with `hlhit`; `limits` reads the weapon table of the map row's
// edition with the empty text as default.
void AssessRow(FragTable& frag, std::size_t row, const AssessmentRow& map,
               LimitCache& limits, Colour color2);

// The hit-impulse marking over all rows, once per table; runs only with
// `hlhim`.
void MarkHitImpulses(FragTable& frag, const FragLayout& layout,
                     const Options& options);

}  // namespace vigilog::shots
