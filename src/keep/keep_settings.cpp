// [keep] of options.ini through the private-profile file layer, so that the
// rest of the file keeps every byte.
#include "keep/keep_settings.h"

#include "tables/ini_file.h"

namespace vigilog {
namespace {
constexpr const char* kSection = "keep";
}  // namespace

KeepSettings ReadKeepSettings(const std::filesystem::path& options_ini) {
  const IniFile ini(options_ini);
  KeepSettings s;
  s.on = ini.doc().Get(kSection, "on", "0") == "1";
  s.folder = ini.doc().Get(kSection, "folder", "");
  return s;
}

void WriteKeepSettings(const std::filesystem::path& options_ini, const KeepSettings& settings) {
  IniFile ini(options_ini);
  ini.doc().Set(kSection, "on", settings.on ? "1" : "0");
  ini.doc().Set(kSection, "folder", settings.folder);
  ini.Commit();
}

}  // namespace vigilog
