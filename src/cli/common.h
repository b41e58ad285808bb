// What every vigilog-cli command shares: the config folder and its options,
// loading a log as the loading pass does (with --edition and a progress bar),
// and printing errors and JSON.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "log/open_file_log.h"
#include "settings/options.h"
#include "shots/frag_table.h"
#include "tables/weapon_table.h"

namespace vigilog::cli {

// --config-dir, or the folder the desktop program uses.
std::filesystem::path ResolveConfigDir(const CommonOptions& common);

// options.ini of that folder (defaults for a missing file or key).
Options ReadCliOptions(const CommonOptions& common);

// The weapon table of the log's build from that folder; null for a build
// without a table. A table file that cannot be read is said on standard
// error (WarnIfUnreadable).
std::shared_ptr<const WeaponTableFile> OpenWeaponTable(
    const CommonOptions& common, int game_build);

// Prints "Таблица <file> не читается" when the table is Unreadable(): it
// then reads as empty, and no mark or hint would tell why. Returns `table`.
std::shared_ptr<const WeaponTableFile> WarnIfUnreadable(
    std::shared_ptr<const WeaponTableFile> table, Edition edition);

// --mode: "killed" and "all"; anything else is "killer".
FragMode FragModeOf(std::string_view mode);

// 3312, 3795 or 3967 for "soc", "cs", "cop"; 0 for anything else.
int EditionBuild(std::string_view edition);

// The request of the loading pass over `path` with the settings of `options`
// and --edition (see LoadLog), without a progress bar.
LoadRequest MakeLoadRequest(const std::string& path, const CommonOptions& common,
                            const Options& options);

// Runs the loading pass on `path` with the settings of `options`. --edition
// answers the edition dialog (and wins over the default edition); without
// it, a log that would need the dialog keeps GameBuild 0 and a one-line
// warning naming --edition goes to standard error. A progress bar is drawn
// on standard error when it is a terminal and --quiet is off. A refused or
// unreadable log prints its message on standard error and gives nullopt
// (the command then exits with kExitRefused).
std::optional<LoadResult> LoadLog(const std::string& path,
                                  const CommonOptions& common,
                                  const Options& options);

// A value as text output writes it: control characters become escapes ("\t",
// "\n", "\r", "\x1b" and so on, "\u009b" for the C1 controls), so that a nick
// or a log line can neither start lines of its own nor drive the terminal.
// JSON output escapes them itself.
std::string TextValue(std::string_view utf8);
// The same, appended to `out`.
void AppendTextValue(std::string_view utf8, std::string& out);

// "vigilog-cli: " + message on standard error (CR as a line break, other
// control characters as TextValue writes them).
void PrintError(std::string_view message);

// One JSON document on standard output, UTF-8, two-space indent. With
// ordered_json the members keep the order of the contract.
void PrintJson(const nlohmann::json& doc);
void PrintJson(const nlohmann::ordered_json& doc);

// Runs a command's body and stores its exit status; an exception escaping it
// is printed and counts as a failure (kExitRefused).
void RunCommand(int& exit_code, const std::function<int()>& body);

}  // namespace vigilog::cli
