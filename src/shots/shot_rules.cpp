// Row assessment and hit-impulse marking.
#include "shots/shot_rules.h"

#include <string>

#include "shots/shot_patterns.h"
#include "text/decimal.h"
#include "text/strings.h"

namespace vigilog::shots {
namespace {

// Labels are tried in the order given and only the first matching one is removed; a cell with no
// label comes back unchanged.
std::string_view DropLabel(std::string_view cell,
                           std::initializer_list<std::string_view> labels) {
  for (std::string_view label : labels)
    if (cell.starts_with(label)) return cell.substr(label.size());
  return cell;
}

bool IsKnifeOrGauss(std::string_view weapon) {
  return Contains(weapon, "knife") || Contains(weapon, "gauss");
}

// "[" + column 0 + "]" without building the text.
bool IsBracketed(std::string_view weapon, std::string_view column0) {
  // The size test comes first, so the substr below stays within range; with column 0 "bob", only
  // "[bob]" matches.
  return weapon.size() == column0.size() + 2 && weapon.front() == '[' &&
         weapon.back() == ']' && weapon.substr(1, column0.size()) == column0;
}

}  // namespace

// Example: in list "12.50; 30.00;" the value "30.00" is found at 7, preceded by ' ' and followed
// by ';', so it is listed; "2.50" is found at 1, preceded by '1', and is skipped.
bool InHitImpulseList(std::string_view list, std::string_view value) {
  if (value.empty()) return false;
  // The search resumes one past each hit, so every occurrence is tried, overlapping ones included.
  for (std::size_t at = list.find(value); at != std::string_view::npos;
       at = list.find(value, at + 1)) {
    const std::size_t end = at + value.size();
    // A value at the very end of the list, with no ';' after it, does not count.
    if (end >= list.size() || list[end] != ';') continue;
    if (at == 0 || list[at - 1] == ' ' || list[at - 1] == ';') return true;
  }
  return false;
}

std::optional<double> HitPowerCellValue(std::string_view cell) {
  std::string_view number = DropLabel(cell, {"HIT=", "HP "});
  std::size_t digits = 0;
  while (digits < number.size() && number[digits] >= '0' &&
         number[digits] <= '9')
    ++digits;
  // A leading digit run followed by '+' is dropped with the '+': "2+0.65" gives "0.65"; without a
  // '+', the whole text goes to ParseDecimal.
  if (digits > 0 && digits < number.size() && number[digits] == '+')
    number.remove_prefix(digits + 1);
  if (number.empty()) return std::nullopt;
  return ParseDecimal(number);
}

std::optional<double> HitImpulseCellValue(std::string_view cell) {
  const std::string_view number =
      DropLabel(cell, {"HIM=", "HIM ", "DIST ", "DST="});
  if (number.empty()) return std::nullopt;
  return ParseDecimal(number);
}

// Every test is a substring test except column 0, which must equal the weapon exactly.
bool IsUncheckedWeapon(std::string_view weapon, std::string_view column0) {
  return Contains(weapon, "mp_actor") || Contains(weapon, "grenade") ||
         Contains(weapon, "explosive") || weapon == column0 ||
         Contains(weapon, "rpg7") || Contains(weapon, "fake") ||
         Contains(weapon, "rg-6") || Contains(weapon, "missile");
}

RowPair PairOfRow(std::string_view weapon_cell, std::string_view ap_cell,
                  std::string_view column0, const AssessmentRow& map,
                  std::string& key_storage) {
  RowPair pair;
  pair.ap_key =
      CutApKey(ap_cell, map.ap_key_from, map.ap_key_unsigned, key_storage);
  std::string_view weapon = weapon_cell;
  if (Contains(weapon, "[") && Contains(weapon, "]"))
    weapon = weapon.substr(1, weapon.size() - 2);
  // An unchecked weapon keeps its level prefix; only judged weapons are stripped, since only they
  // are looked up.
  if (IsUncheckedWeapon(weapon, column0)) {
    pair.weapon = weapon;
    pair.unchecked = true;
    return pair;
  }
  pair.weapon = StripLevelPrefix(weapon);
  return pair;
}

HitImpulseFacts HitImpulseFactsOf(std::string_view weapon_cell,
                                  std::string_view column0,
                                  std::string_view hit_impulse_cell,
                                  std::string_view hims) {
  HitImpulseFacts f;
  // Only the first "digits.digits" run counts; a cell without one yields all-false facts.
  const std::string_view v = FirstDecimal(hit_impulse_cell);
  if (v.empty()) return f;
  f.has_value = true;
  // A bracketed copy of the row's own first cell and "[mp_actor]" are not counted.
  f.considered =
      !IsBracketed(weapon_cell, column0) && weapon_cell != "[mp_actor]";
  f.listed = InHitImpulseList(hims, v);
  // The exception matches these two exact texts only, so "50.0" or "050.00" is not excepted.
  f.knife_exception =
      (v == "50.00" || v == "75.00") && IsKnifeOrGauss(weapon_cell);
  return f;
}

void AssessRow(FragTable& frag, std::size_t row, const AssessmentRow& map,
               LimitCache& limits, Colour color2) {
  // It must outlive row_pair, whose ap_key may view it; the pair is still read in the limits
  // lookup below.
  std::string key_storage;
  const RowPair row_pair = PairOfRow(
      frag.text(row, map.weapon_column),
      frag.text(row, map.armour_piercing_column), frag.text(row, 0), map,
      key_storage);
  if (row_pair.unchecked) {
    // Unchecked rows get the unchecked background from unchecked_from to the last column and are
    // not compared.
    for (std::size_t col = map.unchecked_from; col < frag.columns; ++col)
      frag.set_bg(row, col, kUncheckedBackground);
    return;
  }

  const PairLimits& pair = limits.Get(row_pair.weapon, row_pair.ap_key);
  // An empty hit-power limit means the pair is unknown: the unknown-ammunition cells take color2
  // and neither value is compared.
  if (pair.hit_power_empty) {
    for (std::size_t col : map.unknown_ammunition_cells)
      frag.set_fg(row, col, color2);
    return;
  }
  // A value or limit that is no number ends the row's comparisons silently.
  const std::optional<double> hit_power =
      HitPowerCellValue(frag.text(row, map.hit_power_column));
  // The hit-impulse check runs only after hit power and its limit both read as numbers; either
  // failing skips it too.
  if (!hit_power) return;
  const std::optional<double>& hit_power_max = pair.hit_power_max;
  if (!hit_power_max) return;
  if (OverLimit(*hit_power, *hit_power_max))
    frag.set_fg(row, map.hit_power_column, color2);

  const std::optional<double> hit_impulse =
      HitImpulseCellValue(frag.text(row, map.hit_impulse_column));
  if (!hit_impulse) return;
  const std::optional<double>& hit_impulse_max = pair.hit_impulse_max;
  if (!hit_impulse_max) return;
  if (OverLimit(*hit_impulse, *hit_impulse_max))
    frag.set_fg(row, map.hit_impulse_column, color2);
}

void MarkHitImpulses(FragTable& frag, const FragLayout& layout,
                     const Options& options) {
  if (!options.hlhim) return;
  const std::size_t w = layout.weapon_column;
  const std::size_t h = layout.hit_impulse_column;
  const std::size_t rows = frag.rows();
  // A table too narrow to have the hit-impulse column is left uncoloured.
  if (frag.columns <= h) return;

  auto facts_of = [&](std::size_t r) {
    return HitImpulseFactsOf(frag.text(r, w), frag.text(r, 0), frag.text(r, h),
                             options.hims);
  };

  // Only whether more than maxhim rows are listed matters: counting stops
  // there.
  std::size_t count = 0;
  // Counting stops once the count exceeds maxhim: with maxhim 3 it ends at the fourth counted row.
  for (std::size_t r = 0;
       r < rows && !HitImpulseMarkingApplies(count, options.maxhim); ++r) {
    const HitImpulseFacts f = facts_of(r);
    if (f.considered && f.listed && !f.knife_exception) ++count;
  }
  if (!HitImpulseMarkingApplies(count, options.maxhim)) return;
  // Knife exceptions are painted last, so a row that is both listed and excepted ends with
  // kParameterColour.
  for (std::size_t r = 0; r < rows; ++r) {
    const HitImpulseFacts f = facts_of(r);
    if (f.considered && f.listed) frag.set_fg(r, h, options.color3);
    if (f.knife_exception) frag.set_fg(r, h, kParameterColour);
  }
}

}  // namespace vigilog::shots
