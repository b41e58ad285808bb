/*
 * Parses a decimal number written with either "," or "." as the point. The text is copied into a
 * stack buffer with the point normalised to ".", and std::from_chars then parses the buffer.
 */
#include "text/decimal.h"

#include <charconv>
#include <string>

#include "text/strings.h"

namespace vigilog {

std::optional<double> ParseDecimal(std::string_view text) {
  text = TrimBlanks(text);
  // The 64-character cap matches buf, so the copy loop cannot overrun.
  if (text.empty() || text.size() > 64) return std::nullopt;
  char buf[64];
  std::size_t n = 0;
  bool point = false;
  for (char c : text) {
    if (c == ',' || c == '.') {
      if (point) return std::nullopt;
      point = true;
      c = '.';
    }
    buf[n++] = c;
  }
  const char* first = buf;
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double value = 0;
  // The whole text must be consumed: "1.5x" stops early and fails, while the general format
  // accepts "-2" and "1e3".
  const auto [ptr, ec] = std::from_chars(first, buf + n, value, std::chars_format::general);
  if (ec != std::errc() || ptr != buf + n) return std::nullopt;
  return value;
}

}  // namespace vigilog
