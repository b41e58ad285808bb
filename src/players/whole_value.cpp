// Whole-value tests on UTF-8 lines; letters of every script count.
#include "players/whole_value.h"

#include "platform/locale_text.h"

namespace vigilog {
namespace detail {

// The lead byte fixes the count of continuation bytes and masks its own payload: 0xC3 0xA9 gives
// extra 1, 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = U+00E9 with length 2.
char32_t DecodeAt(std::string_view s, std::size_t pos, std::size_t* length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = byte(pos);
  *length = 1;
  if (c < 0x80) return c;
  int extra = c >= 0xF8   ? -1
              : c >= 0xF0 ? 3
              : c >= 0xE0 ? 2
              : c >= 0xC0 ? 1
                          : -1;
  // Stray continuation bytes, bytes from 0xF8 on and a sequence cut off by the end of `s` all
  // yield U+FFFD with length 1, so callers step one byte and go on.
  if (extra < 0 || pos + extra >= s.size()) return 0xFFFD;
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = byte(pos + k);
    if ((cc & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (cc & 0x3F);
  }
  *length = extra + 1;
  return cp;
}

// Each malformed byte counts as one character, because DecodeAt leaves its length at 1.
std::size_t AfterChars(std::string_view s, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t k = 0; k < count && pos < s.size(); ++k) {
    std::size_t len = 1;
    DecodeAt(s, pos, &len);
    pos += len;
  }
  return pos;
}

}  // namespace detail

// Only digits, ASCII letters and "." continue a value in ASCII, so "_", "-" or ":" end it; beyond
// ASCII the locale-aware letter test decides.
bool IsValueChar(char32_t cp) {
  if (cp < 0x80) {
    return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') ||
           (cp >= 'A' && cp <= 'Z') || cp == '.';
  }
  return IsLetterOrDigit(cp);
}

namespace {

// The code point that ends just before `pos` (U+FFFD for malformed bytes).
char32_t DecodeBefore(std::string_view s, std::size_t pos) {
  // Needs pos > 0; steps back over at most three continuation bytes to a possible lead byte, and
  // if decoding from there does not end exactly at `pos` the bytes before it are not one whole
  // character.
  std::size_t start = pos - 1;
  int back = 0;
  while (start > 0 && back < 3 &&
         (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
    --start;
    ++back;
  }
  std::size_t len = 0;
  char32_t cp = detail::DecodeAt(s, start, &len);
  return start + len == pos ? cp : 0xFFFD;
}

}  // namespace

bool ContainsWholeValue(std::string_view line, std::string_view value) {
  if (value.empty()) return false;
  for (std::size_t p = line.find(value); p != std::string_view::npos;
       p = line.find(value, p + 1)) {
    if (p > 0 && IsValueChar(DecodeBefore(line, p))) continue;
    std::size_t end = p + value.size();
    if (end < line.size()) {
      std::size_t len = 0;
      if (IsValueChar(detail::DecodeAt(line, end, &len))) continue;
    }
    return true;
  }
  return false;
}

}  // namespace vigilog
