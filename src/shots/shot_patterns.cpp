// Patterns of the shot analysis, compiled once and shared by every thread
// through the log grammar's Pattern (same "\s", byte-wise matching).
#include "shots/shot_patterns.h"

#include "log/pattern.h"

namespace vigilog::shots {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view StripLevelPrefix(std::string_view weapon) {
  if (weapon.find("level_prefix_") == std::string_view::npos) return weapon;
  static const Pattern p(R"(level\_prefix\_(mp\_wpn\_[a-z\d]+))");
  const std::string_view name = p.Group(weapon, 1);
  return name.empty() ? weapon : name;
}

std::string_view FirstDecimal(std::string_view text) {
  // The leftmost match starts at the digit run before the first "." that has
  // a digit on both sides; no earlier start can match.
  for (std::size_t dot = text.find('.'); dot != std::string_view::npos;
       dot = text.find('.', dot + 1)) {
    if (dot == 0 || dot + 1 >= text.size() || !IsDigit(text[dot - 1]) ||
        !IsDigit(text[dot + 1]))
      continue;
    std::size_t begin = dot - 1;
    while (begin > 0 && IsDigit(text[begin - 1])) --begin;
    std::size_t end = dot + 1;
    while (end < text.size() && IsDigit(text[end])) ++end;
    return text.substr(begin, end - begin);
  }
  return {};
}

}  // namespace vigilog::shots
