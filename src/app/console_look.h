// Turns the core's console line style into what the log view draws.
#pragma once

#include <string_view>

#include "app/log_view.h"

namespace vigilog::app {

LineLook ConsoleLineLook(std::string_view line);

}  // namespace vigilog::app
