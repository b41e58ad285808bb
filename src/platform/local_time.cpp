// localtime_s on Windows, localtime_r elsewhere: both are thread-safe.
#include "platform/local_time.h"

namespace vigilog {

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}

}  // namespace vigilog
