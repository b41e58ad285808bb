// Available memory from /proc/meminfo (Linux) or GlobalMemoryStatusEx
// (Windows).
#include "platform/memory_info.h"

#include <fstream>
#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace vigilog {

std::optional<std::uint64_t> AvailableMemoryBytes() {
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  // Nothing at all available is no true reading while this program runs
  // (Wine has been seen to say 0 for a moment): it counts as not known, so
  // the log is loaded rather than refused.
  if (!GlobalMemoryStatusEx(&status) || status.ullAvailPhys == 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.ullAvailPhys);
#else
  // "MemAvailable:   22845332 kB": the kernel's own guess of what can be
  // given without swapping, page cache that can be dropped included.
  std::ifstream in("/proc/meminfo");
  std::string key, unit;
  std::uint64_t value = 0;
  while (in >> key >> value) {
    std::getline(in, unit);
    if (key == "MemAvailable:") {
      if (value == 0) return std::nullopt;  // not a true reading, as above
      return value * 1024;
    }
  }
  return std::nullopt;
#endif
}

}  // namespace vigilog
