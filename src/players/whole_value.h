// Hashes and IP addresses found in a line only as whole values: an occurrence
// counts when no letter, digit or "." touches it on either side, so the IP
// 1.2.3.4 is not found inside 11.2.3.45 and a hash not inside a longer one.
#pragma once

#include <string_view>

namespace vigilog {

// A character that continues a value: an ASCII or other letter or digit, or
// ".".
bool IsValueChar(char32_t cp);

// Whether `value` occurs in `line` with no value character directly before or
// after it. An empty value never occurs.
bool ContainsWholeValue(std::string_view line, std::string_view value);

// Calls `visit(run)` for every maximal run of value characters of `line`. A
// value made only of value characters occurs whole exactly where it equals a
// run.
template <class Visit>
void ForEachValueRun(std::string_view line, Visit visit);

namespace detail {
// Decodes the code point at `pos` (malformed bytes give U+FFFD) and its length.
char32_t DecodeAt(std::string_view s, std::size_t pos, std::size_t* length);
// The byte offset just after the first `count` characters of `s` (its size
// when it is shorter).
std::size_t AfterChars(std::string_view s, std::size_t count);
}  // namespace detail

namespace detail {
// Byte classes of ASCII: 0 ends a run, 1 continues it; bytes from 0x80 on
// start a character that must be decoded.
inline constexpr auto kValueByte = [] {
  struct Table {
    unsigned char c[128] = {};
  } t;
  for (int b = '0'; b <= '9'; ++b) t.c[b] = 1;
  for (int b = 'a'; b <= 'z'; ++b) t.c[b] = 1;
  for (int b = 'A'; b <= 'Z'; ++b) t.c[b] = 1;
  t.c[static_cast<int>('.')] = 1;
  return t;
}();
}  // namespace detail

template <class Visit>
void ForEachValueRun(std::string_view line, Visit visit) {
  const std::size_t n = line.size();
  std::size_t pos = 0;
  std::size_t run_start = std::string_view::npos;
  while (pos < n) {
    std::size_t len = 1;
    unsigned char c = static_cast<unsigned char>(line[pos]);
    bool value_char = c < 0x80 ? detail::kValueByte.c[c] != 0
                               : IsValueChar(detail::DecodeAt(line, pos, &len));
    if (value_char) {
      if (run_start == std::string_view::npos) run_start = pos;
    } else if (run_start != std::string_view::npos) {
      visit(line.substr(run_start, pos - run_start));
      run_start = std::string_view::npos;
    }
    pos += len;
  }
  if (run_start != std::string_view::npos) visit(line.substr(run_start));
}

}  // namespace vigilog
