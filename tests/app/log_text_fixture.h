// Small LogText and ParsedLog fixtures for the desktop program's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "log/parsed_log.h"

namespace vigilog::app::testing {

// The lines joined by CR LF, as a decoded log holds them.
inline std::shared_ptr<LogText> MakeLogText(const std::vector<std::string>& lines) {
  auto text = std::make_shared<LogText>();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text->line_starts.push_back(text->utf8.size());
    text->line_lengths.push_back(static_cast<std::uint32_t>(lines[i].size()));
    text->utf8 += lines[i];
    if (i + 1 < lines.size()) text->utf8 += "\r\n";
  }
  return text;
}

}  // namespace vigilog::app::testing
