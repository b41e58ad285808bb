// The calendar time of a moment in the user's time zone, on every platform.
#pragma once

#include <ctime>

namespace vigilog {

std::tm LocalTime(std::time_t t);

}  // namespace vigilog
