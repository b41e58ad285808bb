// [index] of options.ini through the private-profile file layer, so that the
// rest of the file keeps every byte.
#include "index/index_settings.h"

#include "tables/ini_file.h"

namespace vigilog {
namespace {
constexpr const char* kSection = "index";
}  // namespace

IndexSettings ReadIndexSettings(const std::filesystem::path& options_ini) {
  const IniFile ini(options_ini);
  IndexSettings s;
  s.folder = ini.doc().Get(kSection, "folder", "");
  s.subfolders = ini.doc().Get(kSection, "subfolders", "1") != "0";
  return s;
}

void WriteIndexSettings(const std::filesystem::path& options_ini,
                        const IndexSettings& settings) {
  IniFile ini(options_ini);
  ini.doc().Set(kSection, "folder", settings.folder);
  ini.doc().Set(kSection, "subfolders", settings.subfolders ? "1" : "0");
  ini.Commit();
}

}  // namespace vigilog
