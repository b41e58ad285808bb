// Weapon reference tables: one per edition, kept in its own private-profile
// file (SSoCu.su, SCSu.su, SCoPu.su), and the limit lookups the shot analysis
// reads them through.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vigilog {

enum class Edition { kSoC, kCS, kCoP };

// 3312 -> SoC, 3795 -> CS, 3967 -> CoP; any other build has no table.
std::optional<Edition> EditionForBuild(int game_build);
// "SSoCu.su", "SCSu.su", "SCoPu.su".
const char* TableFileName(Edition edition);
// Rows the editor grid shows: 27, 31, 32.
int RowsShown(Edition edition);

// The editable content of one table: row 0 holds the column titles, rows 1..32
// the slots; ten text cells per row.
struct WeaponTable {
  std::array<std::array<std::string, 10>, 33> cells;
};

// One parsed table file, immutable: lookups are hash lookups. Obtained from a
// TableStore, which parses a file again only after it changed on disk.
class WeaponTableFile {
 public:
  virtual ~WeaponTableFile() = default;
  // Entry (weapon, ap_key), or `def` when absent.
  virtual std::string HitPowerLimit(std::string_view weapon, std::string_view ap_key,
                                    std::string_view def) const = 0;
  // Entry (ap_key, weapon), or `def` when absent.
  virtual std::string HitImpulseLimit(std::string_view weapon, std::string_view ap_key,
                                      std::string_view def) const = 0;
  // Entry (weapon, weapon), or the weapon name itself.
  virtual std::string WeaponTitle(std::string_view weapon) const = 0;
};

// The reduction every consumer applies before comparing: the second number of
// "a; b", "," or "." as the point. nullopt when the text is no number.
std::optional<double> EffectiveLimit(std::string_view limit_text);

}  // namespace vigilog
