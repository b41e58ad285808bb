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

inline constexpr int kWeaponTableSlots = 32;
inline constexpr int kWeaponTableColumns = 10;

// Section names of an edition's file: "wpn_SoC"/"wpn_CS"/"wpn_CoP" (weapon
// names by slot), "par_SoC"/"par_CS"/"par_CoP" (column titles, keys "1".."9").
const char* WeaponListSection(Edition edition);
const char* TitleSection(Edition edition);
// The AP-key section of ammunition slot 0, 1, 2: "op_AP", "bp_AP", "bp_AP2".
const char* AmmoSlotSection(int ammo_slot);
// The grid column of the AP key of ammunition slot 0, 1, 2: 1, 4, 7.
constexpr int AmmoKeyColumn(int ammo_slot) { return 1 + 3 * ammo_slot; }

// The three tables in memory, indexed by Edition.
struct WeaponTables {
  std::array<WeaponTable, 3> tables;
  WeaponTable& operator[](Edition e) { return tables[static_cast<int>(e)]; }
  const WeaponTable& operator[](Edition e) const { return tables[static_cast<int>(e)]; }
};

// The editions in the order the tables are read and written: CoP, CS, SoC.
inline constexpr std::array<Edition, 3> kTableOrder = {Edition::kCoP, Edition::kCS, Edition::kSoC};

// Fills one table from its file: titles from the title section, for each
// slot the weapon name, the three AP keys and their limits (a pair lookup
// with an empty weapon or AP key gives empty limits). A missing file gives
// an empty table.
WeaponTable LoadWeaponTable(const std::filesystem::path& file, Edition edition);
// All three from `config_dir` (see platform/paths.h).
WeaponTables LoadWeaponTables(const std::filesystem::path& config_dir);

// Writes the slots of one table into its file (titles are never written):
// the numbered entries of every slot, empty ones included, and the pair
// entries of every slot that has both a weapon name and that AP key (an
// entry with an empty section or key name would be junk). Pair entries of
// an AP key no longer in a row stay in the file. Other lines are kept byte
// for byte; the file is replaced once, and not at all when nothing changed.
// Throws IniWriteError (tables/ini_file.h) when the platform refuses.
void SaveWeaponTable(const std::filesystem::path& file, Edition edition,
                     const WeaponTable& table);
// CoP, CS, SoC in turn; the first refusal stops the save (later files are
// not written).
void SaveWeaponTables(const std::filesystem::path& config_dir, const WeaponTables& tables);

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
  // The file is there but holds no table we can read (it could not be read,
  // or its bytes are binary junk or text in an encoding a private-profile
  // file cannot have): the lookups answer as for an empty table, and the
  // user is to be told (UnreadableTableText).
  virtual bool Unreadable() const { return false; }
};

// "Таблица SCSu.su не читается" and so on.
std::string UnreadableTableText(Edition edition);

// The text a limit is read from: what follows the first ";" (the second
// number of "a; b"), without blanks, or the whole text. Its emptiness is the
// row assessment's "unknown ammunition" and the scan's "no limit".
std::string_view ReduceLimitText(std::string_view limit_text);

// The reduction every consumer applies before comparing: the number of
// ReduceLimitText, "," or "." as the point. nullopt when the text is no
// number.
std::optional<double> EffectiveLimit(std::string_view limit_text);

}  // namespace vigilog
