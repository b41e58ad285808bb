// Column layouts of the FragTable for the five kill-line dialects, and the
// assessment map that says for which (game build, dialect) pairs and with
// which columns the weapon tables judge a row.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "settings/colour.h"
#include "tables/weapon_table.h"

namespace vigilog::shots {

enum class CellSource {
  kKiller,
  kVictim,
  kKilledBy,
  kFrom,
  kWeapon,
  kHT,
  kBT,
  kHitPower,
  kArmourPiercing,
  kHitImpulse
};

inline constexpr std::string_view kKilledByText = "killed by";
inline constexpr std::string_view kFromText = "from";
inline constexpr std::string_view kNoShotsText = "нет выстрелов";

inline constexpr Colour kParticipantColour = Rgb(128, 0, 0);
inline constexpr Colour kWeaponColour = Rgb(0, 0, 128);
inline constexpr Colour kParameterColour = Rgb(0, 128, 128);
inline constexpr Colour kUncheckedBackground = Rgb(254, 248, 222);

inline constexpr std::size_t kMaxFragColumns = 10;

struct FragLayout {
  std::size_t columns = 0;
  std::array<CellSource, kMaxFragColumns> sources{};
  std::size_t weapon_column = 0;
  std::size_t hit_power_column = 0;
  std::size_t hit_impulse_column = 0;
  bool composite_test = false;  // dialect 5 writes no composite cartridges
};

// nullptr for a dialect outside 1..5.
const FragLayout* LayoutForDialect(int dialect);

struct AssessmentRow {
  Edition edition;
  std::size_t weapon_column;
  std::size_t hit_power_column;
  std::size_t hit_impulse_column;
  std::size_t armour_piercing_column;
  std::size_t
      ap_key_from;       // 0-based start of the 5-character AP key in the cell
  bool ap_key_unsigned;  // the Call of Pripyat dialect 5 drops the first "-"
  std::array<std::size_t, 4> unknown_ammunition_cells;
  std::size_t unchecked_from;
};

// The six pairs the row assessment and the hints know; nullptr for any other.
const AssessmentRow* AssessmentFor(int game_build, int dialect);

// Five characters of the armour-piercing cell from the map's position (fewer
// when the cell is shorter), without its first "-" when `drop_minus`.
std::string_view CutApKey(std::string_view ap_cell, std::size_t from,
                          bool drop_minus, std::string& storage);

}  // namespace vigilog::shots
