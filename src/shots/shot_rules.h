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
#include "tables/weapon_table.h"

namespace vigilog::shots {

// Whether a hit-impulse value is in the list text (`hims`): the list holds
// " " + v + ";" or ";" + v + ";", or starts with v + ";". An empty value is
// never listed (a shot without a value must not match a stray " ;").
bool InHitImpulseList(std::string_view list, std::string_view value);

// Step 1 of EffectiveLimit on the text: what follows the character after the
// first ";", or the whole text without ";". Its emptiness is the row
// assessment's "unknown ammunition" and the scan's "no limit".
std::string_view ReduceLimitText(std::string_view limit);

// The number of a hit-power cell («HIT=0.65», «HP 2+0.65» give 0.65) and of
// a hit-impulse cell («HIM=120.00», «DIST 35.20»); nullopt when no number.
std::optional<double> HitPowerCellValue(std::string_view cell);
std::optional<double> HitImpulseCellValue(std::string_view cell);

// Weapons the row assessment and the hints never judge.
bool IsUncheckedWeapon(std::string_view weapon, std::string_view column0);

// The row assessment of `row` (colours only; the texts never change). Runs
// only with `hlhit`; `table` is the weapon table of the map row's edition, and
// nullptr reads as an empty table.
void AssessRow(FragTable& frag, std::size_t row, const AssessmentRow& map,
               const WeaponTableFile* table, Colour color2);

// The hit-impulse marking over all rows, once per table; runs only with
// `hlhim`.
void MarkHitImpulses(FragTable& frag, const FragLayout& layout, const Options& options);

}  // namespace vigilog::shots
