// Small text tests shared by the readers of logs, tables and settings.
#pragma once

#include <string_view>

namespace vigilog {

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// "\s" of the log patterns: blank, tab, line feed, carriage return or form
// feed. Most bytes looked at are above the blank itself: one comparison each.
inline bool IsPatternBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ' &&
         (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f');
}

// The text without blanks and tabs at both ends.
inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

}  // namespace vigilog
