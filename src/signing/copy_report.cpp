// Reading the processor's copy line and the Russian verdict text.
#include "signing/copy_report.h"

#include <charconv>

#include "text/cp1251.h"

namespace vigilog {

namespace {

// "<N> of <M> lines" at the start of `s`; the rest after it.
bool ParseCounts(std::string_view& s, CopyReport& out) {
  // from_chars fails on no leading digit or on a value that overflows 64 bits; on success s moves
  // past the digits.
  auto number = [&s](std::uint64_t& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end == s.data()) return false;
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    return true;
  };
  auto word = [&s](std::string_view w) {
    if (!s.starts_with(w)) return false;
    s.remove_prefix(w.size());
    return true;
  };
  // With "79 of 301 lines, nick x", s is left at ", nick x"; a count of lines above of is
  // rejected.
  return number(out.lines) && word(" of ") && number(out.of) &&
         word(" lines") && out.lines <= out.of;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Each "%XY" becomes one byte; a '%' without two hex digits after it fails, and an empty or
// non-UTF-8 result fails too. On failure out may hold partial text.
bool PercentDecode(std::string_view s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out.push_back(s[i]);
      continue;
    }
    const int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
    const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return !out.empty() && IsValidUtf8(out);
}

// "строка", "строки" or "строк" after a count.
std::string_view Lines(std::uint64_t n) {
  // Russian plural forms: 1, 21 and 101 take "строка"; 2–4 and 22 take "строки"; 11–14, 5–20 and 0
  // take "строк".
  if (n % 10 == 1 && n % 100 != 11) return "строка";
  if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14))
    return "строки";
  return "строк";
}

// The nick as the bar shows it: a control character (C0, DEL or C1: a
// terminal escape, say) is shown as U+FFFD, never passed on.
std::string Shown(std::string_view nick) {
  std::string out;
  for (std::size_t i = 0; i < nick.size(); ++i) {
    const auto u = static_cast<unsigned char>(nick[i]);
    // C1 controls U+0080–U+009F are the UTF-8 pairs C2 80 to C2 9F; both bytes are replaced by a
    // single U+FFFD.
    const bool c1 = u == 0xC2 && i + 1 < nick.size() &&
                    static_cast<unsigned char>(nick[i + 1]) < 0xA0;
    if (u < 0x20 || u == 0x7F || c1) {
      out += "\xEF\xBF\xBD";
      if (c1) ++i;
    } else {
      out.push_back(nick[i]);
    }
  }
  return out;
}

std::string Counts(const CopyReport& copy) {
  return std::to_string(copy.lines) + " " + std::string(Lines(copy.lines)) +
         " из " + std::to_string(copy.of);
}

}  // namespace

// Each recognised line overwrites the result, so only the last one counts; with none, the kind
// stays kNone.
CopyReport ParseCopyReport(const std::vector<std::string>& lines) {
  CopyReport report;
  for (const std::string& line : lines) {
    std::string_view s = line;
    CopyReport r;
    if (s.starts_with(kCompleteCopyLine)) {
      s.remove_prefix(kCompleteCopyLine.size());
      r.kind = CopyReport::Kind::kUnproven;  // until every part reads
      const bool counts = ParseCounts(s, r);
      // Unreadable counts are zeroed, so CopyStatusText takes its branch for no counts.
      if (!counts) r.lines = r.of = 0;
      // substr(7) skips ", nick " exactly; the copy is complete only when the counts and the nick
      // both read, and otherwise any partly decoded nick is cleared.
      if (counts && s.starts_with(", nick ") &&
          PercentDecode(s.substr(7), r.nick))
        r.kind = CopyReport::Kind::kComplete;
      else
        r.nick.clear();
      report = r;
    } else if (s.starts_with(kUnprovenCopyLine)) {
      s.remove_prefix(kUnprovenCopyLine.size());
      r.kind = CopyReport::Kind::kUnproven;
      if (!ParseCounts(s, r)) r.lines = r.of = 0;
      report = r;
    }
  }
  return report;
}

std::string CopyStatusText(const CopyReport& copy) {
  if (copy.kind == CopyReport::Kind::kComplete)
    return std::string(kBarCopyPrefix) + " игрока " + Shown(copy.nick) + ": " +
           Counts(copy) + ", подлинная";
  // of is zero when the counts could not be read, and also for a genuine "0 of 0".
  if (copy.of == 0)
    return std::string(kBarCopyPrefix) + ": полнота не доказана";
  return std::string(kBarCopyPrefix) + ": " + Counts(copy) +
         ", полнота не доказана";
}

bool IsCopyVerdict(std::string_view status) {
  return status.starts_with(kBarCopyPrefix);
}

bool SaysNoSuchPlayer(const std::vector<std::string>& lines,
                      std::string_view marker) {
  // Only the last line containing the marker decides; a reason on an earlier marker line is
  // ignored.
  const std::string* last = nullptr;
  for (const std::string& line : lines)
    if (line.find(marker) != std::string::npos) last = &line;
  return last != nullptr &&
         last->find(kNoSuchPlayerReason) != std::string::npos;
}

}  // namespace vigilog
