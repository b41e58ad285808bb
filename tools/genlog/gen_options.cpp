// Option texts of the generator.
#include "gen_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace genlog {
namespace {

// Casts to unsigned char, so bytes above 0x7F never reach tolower as negative values.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// from_chars reads the longest numeric prefix, and the rest is taken as a case-insensitive unit.
// For example, "2.5G" gives 2.5 × 1073741824 = 2684354560. Empty text fails at from_chars.
std::optional<std::uint64_t> ParseSize(std::string_view text) {
  double number = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, number);
  // Rejects negative numbers, infinities and NaN.
  if (ec != std::errc() || number < 0 || !std::isfinite(number)) return std::nullopt;
  const std::string unit = Lower(std::string_view(ptr, static_cast<std::size_t>(end - ptr)));
  double scale = 1;
  if (unit.empty() || unit == "b") {
    scale = 1;
  } else if (unit == "k" || unit == "kb" || unit == "kib") {
    scale = 1024.0;
  } else if (unit == "m" || unit == "mb" || unit == "mib") {
    scale = 1024.0 * 1024;
  } else if (unit == "g" || unit == "gb" || unit == "gib") {
    scale = 1024.0 * 1024 * 1024;
  } else {
    return std::nullopt;
  }
  const double bytes = number * scale;
  // Capping at 1e18 keeps the cast below the uint64 maximum of about 1.8e19.
  if (bytes > 1e18) return std::nullopt;
  // Fractions of a byte are truncated: "1.5" gives 1.
  return static_cast<std::uint64_t>(bytes);
}

// Both spellings of each name are accepted, in any letter case.
std::optional<Encoding> ParseEncoding(std::string_view text) {
  const std::string t = Lower(text);
  if (t == "cp1251" || t == "windows-1251") return Encoding::kCp1251;
  if (t == "utf8" || t == "utf-8") return Encoding::kUtf8;
  if (t == "utf8-bom" || t == "utf-8-bom") return Encoding::kUtf8Bom;
  if (t == "utf16le" || t == "utf-16le") return Encoding::kUtf16Le;
  if (t == "utf16be" || t == "utf-16be") return Encoding::kUtf16Be;
  return std::nullopt;
}

std::optional<LineEnd> ParseLineEnd(std::string_view text) {
  const std::string t = Lower(text);
  if (t == "crlf") return LineEnd::kCrLf;
  if (t == "lf") return LineEnd::kLf;
  if (t == "cr") return LineEnd::kCr;
  if (t == "mixed") return LineEnd::kMixed;
  return std::nullopt;
}

std::optional<Edition> ParseEdition(std::string_view text) {
  const std::string t = Lower(text);
  if (t == "soc") return Edition::kSoc;
  if (t == "cs") return Edition::kCs;
  if (t == "cop") return Edition::kCop;
  if (t == "none") return Edition::kNone;
  return std::nullopt;
}

// Splits on commas and expands each "lo-hi" item. For example, "1-3,5" gives 1, 2, 3, 5.
// Duplicates are kept, so "3,3" gives {3, 3}.
std::optional<std::vector<int>> ParseDialects(std::string_view text) {
  std::vector<int> out;
  std::size_t pos = 0;
  // The <= runs one more pass after a trailing comma; that empty item fails read and rejects the
  // text.
  while (pos <= text.size()) {
    std::size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = text.substr(pos, comma - pos);
    const std::size_t dash = item.find('-');
    int lo = 0, hi = 0;
    auto read = [](std::string_view s, int& v) {
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      // The whole item must be a number from 1 to 5, with nothing after it.
      return ec == std::errc() && p == s.data() + s.size() && v >= 1 && v <= 5;
    };
    if (dash == std::string_view::npos) {
      if (!read(item, lo)) return std::nullopt;
      hi = lo;
    } else if (!read(item.substr(0, dash), lo) || !read(item.substr(dash + 1), hi) || lo > hi) {
      return std::nullopt;
    }
    for (int d = lo; d <= hi; ++d) out.push_back(d);
    pos = comma + 1;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// Returns 0 for kNone, and a 0 build means no build line is written.
int BuildOf(Edition edition) {
  switch (edition) {
    case Edition::kSoc:
      return 3312;
    case Edition::kCs:
      return 3795;
    case Edition::kCop:
      return 3967;
    case Edition::kNone:
      break;
  }
  return 0;
}

}  // namespace genlog
