// options.ini: every option with its key, value form, default and order of
// reading and writing; the [MainForm] geometry; the close-time keys.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings/options.h"
#include "tables/weapon_table.h"

namespace vigilog {

inline constexpr const char* kOptionsFileName = "options.ini";

// The options of `options_ini` (missing file or key: the default). Flags
// are integers (decimal, "0x" or "$" hexadecimal; non-zero is true; junk
// gives the default); colours in colour-identifier form; maxhim as a
// decimal number. Each radio group ends with exactly one choice (the last
// one set in reading order, as clicking them in turn would leave it; none
// set: the group's default). The HitImpulse list comes back normalised.
Options ReadOptions(const std::filesystem::path& options_ini);

// Writes the options keys in the store's order (not asconsole, recentfile),
// as one replacement of the file. Throws IniWriteError when refused.
void WriteOptions(const std::filesystem::path& options_ini, const Options& options);

// The settings page's load: the three weapon tables, then the options.
struct Settings {
  Options options;
  WeaponTables tables;
};
Settings LoadOptions(const std::filesystem::path& config_dir);

// The settings page's save: with `tables` (not null) the three tables first
// (CoP, CS, SoC), then the options. Returns the options with the HitImpulse
// list normalised, as the field shows it after the save (the file receives
// the normalised text at the next save). Throws IniWriteError; a refusal
// stops the save there.
Options SaveOptions(const std::filesystem::path& config_dir, const Options& options,
                    const WeaponTables* tables);

MainFormGeometry ReadMainForm(const std::filesystem::path& options_ini);

// What the main window writes when it closes, in one replacement of the
// file: [MainForm] left, top, width, height; options/asconsole;
// options/recentfile; then the options as WriteOptions writes them.
void WriteOnClose(const std::filesystem::path& options_ini, const MainFormGeometry& geometry,
                  const Options& options);

// Value forms, shared with the pages that show them.
// Flag: Windows' integer reading; nullopt for junk or a missing value.
std::optional<long long> ParseIniInteger(std::string_view text);
// Number: the shortest decimal text that reads back as the same double ("2").
std::string ShortestNumberText(double value);

}  // namespace vigilog
