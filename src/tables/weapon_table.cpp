// Editions, section names, and the load and save of the three table files.
#include "tables/weapon_table.h"

#include <cmath>
#include <string>

#include "tables/ini_file.h"
#include "text/decimal.h"
#include "text/strings.h"

namespace vigilog {
namespace {

namespace fs = std::filesystem;

int Index(Edition e) { return static_cast<int>(e); }

}  // namespace

std::optional<Edition> EditionForBuild(int game_build) {
  switch (game_build) {
    case 3312:
      return Edition::kSoC;
    case 3795:
      return Edition::kCS;
    case 3967:
      return Edition::kCoP;
    default:
      return std::nullopt;
  }
}

const char* TableFileName(Edition edition) {
  static constexpr const char* kNames[] = {"SSoCu.su", "SCSu.su", "SCoPu.su"};
  return kNames[Index(edition)];
}

std::string UnreadableTableText(Edition edition) {
  return std::string("Таблица ") + TableFileName(edition) + " не читается";
}

int RowsShown(Edition edition) {
  static constexpr int kRows[] = {27, 31, 32};
  return kRows[Index(edition)];
}

const char* WeaponListSection(Edition edition) {
  static constexpr const char* kNames[] = {"wpn_SoC", "wpn_CS", "wpn_CoP"};
  return kNames[Index(edition)];
}

const char* TitleSection(Edition edition) {
  static constexpr const char* kNames[] = {"par_SoC", "par_CS", "par_CoP"};
  return kNames[Index(edition)];
}

const char* AmmoSlotSection(int ammo_slot) {
  static constexpr const char* kNames[] = {"op_AP", "bp_AP", "bp_AP2"};
  return kNames[ammo_slot];
}

WeaponTable LoadWeaponTable(const fs::path& file, Edition edition) {
  const IniFile ini(file);
  const IniDocument& doc = ini.doc();
  WeaponTable table;
  for (int i = 1; i <= 9; ++i) {
    table.cells[0][i] = doc.Get(TitleSection(edition), std::to_string(i), "");
  }
  for (int j = 1; j <= kWeaponTableSlots; ++j) {
    auto& row = table.cells[j];
    const std::string slot = std::to_string(j);
    row[0] = doc.Get(WeaponListSection(edition), slot, "");
    for (int a = 0; a < 3; ++a) {
      const int c = AmmoKeyColumn(a);
      row[c] = doc.Get(AmmoSlotSection(a), slot, "");
      // Empty names never match, so an empty weapon or AP key gives empty limits.
      row[c + 1] = doc.Get(row[0], row[c], "");
      row[c + 2] = doc.Get(row[c], row[0], "");
    }
  }
  return table;
}

WeaponTables LoadWeaponTables(const fs::path& config_dir) {
  WeaponTables tables;
  for (Edition e : kTableOrder) tables[e] = LoadWeaponTable(config_dir / TableFileName(e), e);
  return tables;
}

void SaveWeaponTable(const fs::path& file, Edition edition, const WeaponTable& table) {
  IniFile ini(file);
  IniDocument& doc = ini.doc();
  for (int i = 1; i <= kWeaponTableSlots; ++i) {
    const auto& row = table.cells[i];
    const std::string slot = std::to_string(i);
    doc.Set(WeaponListSection(edition), slot, row[0]);
    for (int a = 0; a < 3; ++a) {
      const int c = AmmoKeyColumn(a);
      doc.Set(AmmoSlotSection(a), slot, row[c]);
      // IniDocument::Set skips an entry whose section or key name is empty
      // (after trimming): a slot without a weapon or without this AP key has
      // no pair entries to write.
      doc.Set(row[0], row[c], row[c + 1]);
      doc.Set(row[c], row[0], row[c + 2]);
    }
  }
  ini.Commit();
}

void SaveWeaponTables(const fs::path& config_dir, const WeaponTables& tables) {
  for (Edition e : kTableOrder) SaveWeaponTable(config_dir / TableFileName(e), e, tables[e]);
}

std::string_view ReduceLimitText(std::string_view limit_text) {
  // Only the second number of "a; b" counts. The blanks after the ";" are
  // skipped rather than exactly one character, so that "0.5;1.55" (typed
  // without the space) means 1.55 and not ".55".
  if (const std::size_t semi = limit_text.find(';'); semi != std::string_view::npos) {
    limit_text.remove_prefix(semi + 1);
  }
  return TrimBlanks(limit_text);
}

std::optional<double> EffectiveLimit(std::string_view limit_text) {
  // "." or "," as the point; a second point (or any other junk) is no number,
  // and neither is "inf" or "nan", which would make every comparison fail.
  const std::optional<double> value = ParseDecimal(ReduceLimitText(limit_text));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace vigilog
