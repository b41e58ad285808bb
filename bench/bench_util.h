// Small measurements shared by the benchmarks.
#pragma once

#include <cstdio>

namespace vigilog {

// Resident memory in bytes (Linux; 0 elsewhere).
inline double ResidentBytes() {
#ifdef __linux__
  long pages_total = 0, pages_resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2)
      pages_resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(pages_resident) * 4096.0;
#else
  return 0;
#endif
}

}  // namespace vigilog
