// Executable and configuration folders on Linux and Windows.
#include "platform/paths.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shlobj.h>
#else
#include <pwd.h>
#include <unistd.h>
#include <fcntl.h>
#endif

#include "platform/atomic_file.h"
#include "platform/process.h"

namespace vigilog {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShippedTables[] = {"SSoCu.su", "SCSu.su", "SCoPu.su"};
constexpr const char* kAppFolder = "vigilog";

}  // namespace

#ifdef _WIN32
std::wstring WindowsApiPath(const fs::path& path) {
  std::wstring s = path.wstring();
  std::replace(s.begin(), s.end(), L'/', L'\\');
  // A UNC path ("\\\\server\\share\\...") or one prefixed already is taken as
  // it is: the runtime's absolute() would put the current drive in front.
  if (s.rfind(L"\\\\", 0) != 0) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    s = (ec ? path : full).lexically_normal().wstring();
    std::replace(s.begin(), s.end(), L'/', L'\\');
  }
  if (s.size() < MAX_PATH - 12 || s.rfind(L"\\\\?\\", 0) == 0) return s;
  if (s.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + s.substr(2);
  if (s.size() > 2 && s[1] == L':') return L"\\\\?\\" + s;
  return s;
}
#endif

fs::path ExecutableDir() { return RunningExecutablePath().parent_path(); }

fs::path PathFromUtf8(std::string_view utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()),
                                utf8.size()));
}

std::string PathToUtf8(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

bool IsWritableDir(const fs::path& dir) {
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return false;
#ifdef _WIN32
  // Access rights on Windows live in ACLs (and Program Files is virtualised
  // for old programs): only an actual file creation tells.
  const fs::path probe = dir / (L".vigilog-probe-" + std::to_wstring(GetCurrentProcessId()));
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
#else
  return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
#endif
}

fs::path UserConfigDir() {
#ifdef _WIN32
  PWSTR appdata = nullptr;
  fs::path base;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &appdata))) {
    base = appdata;
  }
  CoTaskMemFree(appdata);
  if (base.empty()) return {};
  return base / kAppFolder;
#else
  // An XDG_CONFIG_HOME that is not absolute is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    return fs::path(xdg) / kAppFolder;
  }
  fs::path home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) return {};
  return home / ".config" / kAppFolder;
#endif
}

void SeedShippedTables(const fs::path& from_dir, const fs::path& to_dir) {
  std::error_code ec;
  for (const char* name : kShippedTables) {
    const fs::path target = to_dir / name;
    for (const fs::path& source : {from_dir / name, from_dir / "data" / name}) {
      if (!fs::is_regular_file(source, ec)) continue;
      const std::optional<std::string> shipped = ReadWholeFile(source);
      if (!shipped) break;
      bool missing = false;
      const std::optional<std::string> present =
          ReadWholeFile(target, &missing);
      // A seeding cut short by a kill, before seeding went through the
      // atomic replace, left a strict beginning of the shipped table; no
      // edit of the user's looks like that, so such a copy is seeded again.
      const bool cut_short = present && present->size() < shipped->size() &&
                             shipped->starts_with(*present);
      if (missing || cut_short) {
        // Never half a table under its name, and a file of our own (not the
        // shipped file's read-only mode) that the table editor can save.
        ReplaceFileAtomically(target, *shipped, nullptr);
      }
      break;
    }
  }
}

fs::path InstalledDataDir(const fs::path& exe_dir) {
  if (exe_dir.empty() || exe_dir.filename() != "bin") return {};
  const fs::path data = exe_dir.parent_path() / "share" / kAppFolder;
  std::error_code ec;
  for (const char* name : kShippedTables) {
    if (fs::is_regular_file(data / name, ec)) return data;
  }
  return {};
}

fs::path ConfigDirFor(const fs::path& exe_dir) {
  const fs::path installed_data = InstalledDataDir(exe_dir);
  if (installed_data.empty() && IsWritableDir(exe_dir)) return exe_dir;
  fs::path user_dir = UserConfigDir();
  if (user_dir.empty()) return exe_dir;
  std::error_code ec;
  fs::create_directories(user_dir, ec);
  SeedShippedTables(installed_data.empty() ? exe_dir : installed_data, user_dir);
  return user_dir;
}

fs::path ConfigDir(const fs::path& override_dir) {
  if (!override_dir.empty()) return override_dir;
  return ConfigDirFor(ExecutableDir());
}

}  // namespace vigilog
