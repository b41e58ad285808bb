#include "app/console_look.h"

namespace vigilog::app {

LineLook ConsoleLineLook(std::string_view) { return {}; }

}  // namespace vigilog::app
