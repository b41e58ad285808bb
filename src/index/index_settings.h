// The desktop program's choice of the folder it indexes, kept in options.ini
// (section [index]: "folder", and "subfolders" 0 or 1).
#pragma once

#include <filesystem>
#include <string>

namespace vigilog {

struct IndexSettings {
  std::string folder;  // UTF-8; empty: none chosen yet
  bool subfolders = true;
};

IndexSettings ReadIndexSettings(const std::filesystem::path& options_ini);
// Throws IniWriteError when the file cannot be written (it is then as it was).
void WriteIndexSettings(const std::filesystem::path& options_ini,
                        const IndexSettings& settings);

}  // namespace vigilog
