// Small LogText and ParsedLog fixtures for the desktop program's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "log/parsed_log.h"
#include "support/log_text.h"

namespace vigilog::app::testing {

// The lines joined by CR LF, as a decoded log holds them; the last line has
// no end.
inline std::shared_ptr<LogText> MakeLogText(const std::vector<std::string>& lines) {
  return vigilog::testing::LogTextFromLines(lines, /*eol_after_last=*/false);
}

}  // namespace vigilog::app::testing
