// The desktop program's "Архив логов сервера": whether it keeps every server
// session of the followed log, and where; section [keep] of options.ini
// ("folder", and "on" 0 or 1).
#pragma once

#include <filesystem>
#include <string>

namespace vigilog {

struct KeepSettings {
  bool on = false;
  std::string folder;  // UTF-8; empty: none chosen yet
};

KeepSettings ReadKeepSettings(const std::filesystem::path& options_ini);
// Throws IniWriteError when the file cannot be written (it is then as it was).
void WriteKeepSettings(const std::filesystem::path& options_ini, const KeepSettings& settings);

}  // namespace vigilog
