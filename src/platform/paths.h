// Where the programs find themselves and their settings and weapon tables.
// The desktop program and vigilog-cli use the same rule.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vigilog {

// The folder of the running executable (empty when the platform will not say).
std::filesystem::path ExecutableDir();

// A path from UTF-8 text and back, the same on every platform.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

#ifdef _WIN32
// The form of `path` to hand to the wide Win32 file functions: absolute, with
// backslashes, and with the "\\?\" (or "\\?\UNC\") prefix once it is
// too long for MAX_PATH, so that deep folders work on every Windows.
std::wstring WindowsApiPath(const std::filesystem::path& path);
#endif

// The folder that holds options.ini and the three weapon tables:
// - `override_dir` when it is not empty (vigilog-cli --config-dir), used as is;
// - else the executable's folder when we may write there and it is not an
//   installed program (a portable install, as administrators use it on
//   Windows; a build folder);
// - else the user's configuration folder + "vigilog" ($XDG_CONFIG_HOME or
//   ~/.config on Linux, %APPDATA% on Windows), created when missing; the
//   shipped tables (InstalledDataDir, else beside the executable) are copied
//   there when that folder lacks them (a user's own edits are never
//   overwritten).
std::filesystem::path ConfigDir(const std::filesystem::path& override_dir);

// ConfigDir without an override, for an executable in `exe_dir`.
std::filesystem::path ConfigDirFor(const std::filesystem::path& exe_dir);

// The shipped data of an installed program: <prefix>/share/vigilog for an
// executable in <prefix>/bin, as `cmake --install` and the .deb lay it out,
// when that folder holds a weapon table. Empty for any other folder (a build
// folder, a portable copy), whose tables lie beside the executable. An
// installed program never writes beside itself, even where it could (root
// running /usr/bin/vigilog).
std::filesystem::path InstalledDataDir(const std::filesystem::path& exe_dir);

// The user's configuration folder for Vigilog (the third case above), without
// creating or seeding it.
std::filesystem::path UserConfigDir();

// Copies each shipped table (SSoCu.su, SCSu.su, SCoPu.su) from `from_dir`
// (or its "data" subfolder) into `to_dir` where `to_dir` lacks it.
// Failures are silent: a missing table reads as an empty one.
void SeedShippedTables(const std::filesystem::path& from_dir,
                       const std::filesystem::path& to_dir);

// Whether a file can be created in `dir` by this process.
bool IsWritableDir(const std::filesystem::path& dir);

}  // namespace vigilog
