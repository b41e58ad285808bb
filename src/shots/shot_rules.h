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
