// The kill-line field extractors. The FragTable and the scan call them
// several times per kill line, millions of times on a big log, so each is a
// hand-written scanner that returns exactly the leftmost match (and group) of
// its pattern, as a backtracking regular-expression engine would:
//
//   killer, dialects 1 and 2   ([^\s]+)\s\[[^\s]+\]\s              group 1
//   killer, dialects 3 to 5    killed\sby\s([^\s]+)                group 1
//   killer for the scan        killed\sby\s([^\s]+)\s              group 1
//   victim                     ([^\s]+)\skilled\sby                group 1
//   victim and killer          ([^\s]+)\skilled\sby\s([^\s]+)\sfrom groups 1, 2
//   weapon after "from"        [^\s]+\sfrom\s([^\s]+)\s            group 1
//   weapon in brackets         [^\s]+\s(\[[^\s]+\])\s              group 1
//   HT, BT                     (HT(=|\s)\d+), (BT(=|\s)\d+)        group 1
//   hit power                  ((HIT=|HP\s)(\d+\+)?(\d+\.\d+))     groups 1, 4
//   armour piercing            ((AP=|K_AP\s)(\-)?(\d+\.\d+))       groups 1, 4
//   hit impulse                ((HIM=|HIM\s|DIST\s|DST=)(\d+\.\d+)) groups 1, 3
//   composite test             (HIT=|HP\s)(\d+)\+\d                group 2
//
// "\s" is blank, tab, line feed, carriage return or form feed. The reasoning
// that makes each scanner exact is written beside it; the tests compare every
// scanner with the pattern itself on many generated lines. Each runs in time
// linear in the line, whatever the line holds.
#include "log/extractors.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "log/pattern.h"
#include "text/strings.h"

namespace vigilog {
namespace {

using Size = std::size_t;
constexpr Size kNone = std::string_view::npos;

bool IsBlank(char c) { return IsPatternBlank(c); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool BlankAt(std::string_view s, Size i) { return i < s.size() && IsBlank(s[i]); }
bool WordAt(std::string_view s, Size i) { return i < s.size() && !IsBlank(s[i]); }

// Bit 7 of each byte of the result is set where that byte of `x` is below
// 0x21: the blanks, and the other control bytes. Each byte is worked out on
// its own (no borrow crosses from one into the next), so every bit is exact.
std::uint64_t BelowBang(std::uint64_t x) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kBang = 0x2121212121212121ull;
  return ~((x | kHigh) - kBang) & ~x & kHigh;
}

// End of the run of non-blank bytes that starts at `i`. Nicks and weapons
// are runs of a dozen bytes or more: eight are looked at together, and a
// byte below 0x21 among them is looked at alone.
Size RunEnd(std::string_view s, Size i) {
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= s.size()) {
      std::uint64_t x;
      std::memcpy(&x, s.data() + i, 8);
      const std::uint64_t below = BelowBang(x);
      if (below == 0) {
        i += 8;
        continue;
      }
      i += static_cast<Size>(std::countr_zero(below)) / 8;  // the first one
      if (IsBlank(s[i])) return i;
      ++i;
    }
  }
  while (i < s.size() && !IsBlank(s[i])) ++i;
  return i;
}

// Start of the run of non-blank bytes that ends just before `end`.
Size RunStart(std::string_view s, Size end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end >= 8) {
      std::uint64_t x;
      std::memcpy(&x, s.data() + end - 8, 8);
      const std::uint64_t below = BelowBang(x);
      if (below == 0) {
        end -= 8;
        continue;
      }
      // The last byte below 0x21.
      const Size at =
          end - 8 + (63 - static_cast<Size>(std::countl_zero(below))) / 8;
      if (IsBlank(s[at])) return at + 1;
      end = at;
    }
  }
  while (end > 0 && !IsBlank(s[end - 1])) --end;
  return end;
}

Size DigitsEnd(std::string_view s, Size i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

// End of "\d+\.\d+" at `i`, or kNone. Both digit runs are greedy and nothing
// after the pattern can make them give back a digit: the "." must follow the
// whole first run, and the second run ends wherever the digits end.
Size DecimalEnd(std::string_view s, Size i) {
  const Size point = DigitsEnd(s, i);
  if (point == i || point >= s.size() || s[point] != '.') return kNone;
  const Size end = DigitsEnd(s, point + 1);
  return end == point + 1 ? kNone : end;
}

// "[^\s]+\s" before a fixed text at `at`: a match of a pattern that starts
// with a run of non-blank bytes begins at the first byte of a run (a later
// start in the same run ends at the same place, so the run's first byte is
// tried first), and that run must end exactly one blank before `at`.
bool WordAndBlankBefore(std::string_view s, Size at) {
  return at >= 2 && IsBlank(s[at - 1]) && !IsBlank(s[at - 2]);
}

// The fixed texts below are literals: comparisons of a size known here take
// a load or two instead of a library call.
template <Size N>
bool TextAt(std::string_view s, Size at, const char (&text)[N]) {
  constexpr Size n = N - 1;
  return s.size() >= at && s.size() - at >= n &&
         std::memcmp(s.data() + at, text, n) == 0;
}

// s.find(text, from) for a literal `text`.
template <Size N>
Size FindText(std::string_view s, const char (&text)[N], Size from = 0) {
  constexpr Size n = N - 1;
  static_assert(n >= 1);
  if (s.size() < n || from > s.size() - n) return kNone;
  const char* p = s.data() + from;
  const char* const last = s.data() + (s.size() - n);  // the last start
  for (;;) {
    p = static_cast<const char*>(
        std::memchr(p, text[0], static_cast<Size>(last - p) + 1));
    if (p == nullptr) return kNone;
    if (std::memcmp(p + 1, text + 1, n - 1) == 0)
      return static_cast<Size>(p - s.data());
    if (p == last) return kNone;
    ++p;
  }
}

// "killed\sby\s" at `at`.
bool KilledByAt(std::string_view s, Size at) {
  return TextAt(s, at, "killed") && BlankAt(s, at + 6) && TextAt(s, at + 7, "by");
}

// The match of "[^\s]+\s\[[^\s]+\]\s": the word before and the bracketed
// word, or {kNone, kNone}. A run of non-blank bytes followed by "\s" cannot
// end anywhere but at its last byte, so the bracketed part is a whole word of
// three or more bytes that starts with "[", ends with "]" and is followed by
// a blank; the word before it ends one blank earlier. Matches are ordered as
// the "[" that opens their bracketed word.
struct Bracketed {
  Size word = kNone;     // start of the word before
  Size bracket = kNone;  // start of the bracketed word
  Size end = kNone;      // end of the bracketed word
};

Bracketed FindBracketed(std::string_view s) {
  for (Size b = s.find('['); b != kNone; b = s.find('[', b + 1)) {
    if (!WordAndBlankBefore(s, b)) continue;
    const Size end = RunEnd(s, b);
    if (end - b >= 3 && s[end - 1] == ']' && BlankAt(s, end))
      return {RunStart(s, b - 1), b, end};
    b = end;  // no "[" inside this word opens a match: it follows no blank
  }
  return {};
}

// The first "killed\sby\s" followed by a word (and, when `blank_after`, by a
// blank after that word): the word's bounds, or {kNone, kNone}.
struct Span {
  Size begin = kNone;
  Size end = kNone;
  std::string_view In(std::string_view s) const {
    return begin == kNone ? std::string_view() : s.substr(begin, end - begin);
  }
};

Span KillerAfterKilledBy(std::string_view s, bool blank_after) {
  for (Size k = FindText(s, "killed"); k != kNone;
       k = FindText(s, "killed", k + 1)) {
    if (!KilledByAt(s, k) || !BlankAt(s, k + 9) || !WordAt(s, k + 10)) continue;
    const Size end = RunEnd(s, k + 10);
    if (blank_after && !BlankAt(s, end)) continue;
    return {k + 10, end};
  }
  return {};
}

// Group 1 of "[^\s]+\sfrom\s([^\s]+)\s": the first "from" with a word and one
// blank before it, one blank after it, then a word followed by a blank.
std::string_view WordAfterFrom(std::string_view s) {
  for (Size f = FindText(s, "from"); f != kNone;
       f = FindText(s, "from", f + 1)) {
    if (!WordAndBlankBefore(s, f) || !BlankAt(s, f + 4) || !WordAt(s, f + 5))
      continue;
    const Size end = RunEnd(s, f + 5);
    if (BlankAt(s, end)) return s.substr(f + 5, end - (f + 5));
  }
  return {};
}

// Both the extractor and the scan choose the weapon pattern by containment
// alone, so a "from" inside a longer word leads to no match at all.
std::string_view WeaponOf(std::string_view line) {
  if (Contains(line, "killed by") && Contains(line, "from"))
    return WordAfterFrom(line);
  const Bracketed m = FindBracketed(line);
  return m.bracket == kNone ? std::string_view()
                            : line.substr(m.bracket, m.end - m.bracket);
}

// "(XT(=|\s)\d+)" for X = H or B: the label, "=" or a blank, then every
// digit that follows.
std::string_view LabelledCount(std::string_view s, std::string_view label) {
  for (Size p = s.find(label); p != kNone; p = s.find(label, p + 1)) {
    const Size sep = p + label.size();
    if (sep + 1 >= s.size() || !(s[sep] == '=' || IsBlank(s[sep])) ||
        !IsDigit(s[sep + 1]))
      continue;
    return s.substr(p, DigitsEnd(s, sep + 1) - p);
  }
  return {};
}

// A labelled decimal: the whole match and the decimal itself.
struct Labelled {
  std::string_view whole;
  std::string_view number;
};

// Where "HIT=" or "HP\s" at `p` ends, or kNone.
Size AfterHitPowerLabel(std::string_view s, Size p) {
  if (TextAt(s, p, "HIT=")) return p + 4;
  if (TextAt(s, p, "HP") && BlankAt(s, p + 2)) return p + 3;
  return kNone;
}

// "((HIT=|HP\s)(\d+\+)?(\d+\.\d+))". The optional "\d+\+" is tried first;
// its digits are greedy and only the whole run can be followed by "+". When
// no decimal follows the "+", the engine drops the optional part and tries
// the decimal right after the label.
Labelled HitPower(std::string_view s) {
  for (Size p = s.find('H'); p != kNone; p = s.find('H', p + 1)) {
    const Size q = AfterHitPowerLabel(s, p);
    if (q == kNone) continue;
    const Size digits = DigitsEnd(s, q);
    if (digits > q && digits < s.size() && s[digits] == '+') {
      const Size end = DecimalEnd(s, digits + 1);
      if (end != kNone)
        return {s.substr(p, end - p), s.substr(digits + 1, end - digits - 1)};
    }
    const Size end = DecimalEnd(s, q);
    if (end != kNone) return {s.substr(p, end - p), s.substr(q, end - q)};
  }
  return {};
}

// "((AP=|K_AP\s)(\-)?(\d+\.\d+))". With the "-" taken the decimal must follow
// it; without it the decimal would have to start at the "-", which it cannot.
// Every match holds "AP" at its label, and the label of an earlier "AP" never
// starts after the label of a later one.
Labelled ArmourPiercing(std::string_view s) {
  for (Size a = FindText(s, "AP"); a != kNone; a = FindText(s, "AP", a + 1)) {
    Size p;
    if (TextAt(s, a + 2, "="))
      p = a;
    else if (a >= 2 && s[a - 2] == 'K' && s[a - 1] == '_' && BlankAt(s, a + 2))
      p = a - 2;
    else
      continue;
    Size q = a + 3;
    if (q < s.size() && s[q] == '-') ++q;
    const Size end = DecimalEnd(s, q);
    if (end != kNone) return {s.substr(p, end - p), s.substr(q, end - q)};
  }
  return {};
}

// "((HIM=|HIM\s|DIST\s|DST=)(\d+\.\d+))": labels start with "H" or "D", and
// at one place at most one label can stand.
Labelled HitImpulse(std::string_view s) {
  for (Size p = 0; p < s.size(); ++p) {
    Size q;
    if (s[p] == 'H') {
      if (!TextAt(s, p, "HIM") || p + 3 >= s.size() ||
          !(s[p + 3] == '=' || IsBlank(s[p + 3])))
        continue;
      q = p + 4;
    } else if (s[p] == 'D') {
      if (TextAt(s, p, "DIST") && BlankAt(s, p + 4))
        q = p + 5;
      else if (TextAt(s, p, "DST="))
        q = p + 4;
      else
        continue;
    } else {
      continue;
    }
    const Size end = DecimalEnd(s, q);
    if (end != kNone) return {s.substr(p, end - p), s.substr(q, end - q)};
  }
  return {};
}

// Group 2 of "(HIT=|HP\s)(\d+)\+\d".
std::string_view CompositeCount(std::string_view s) {
  for (Size p = s.find('H'); p != kNone; p = s.find('H', p + 1)) {
    const Size q = AfterHitPowerLabel(s, p);
    if (q == kNone) continue;
    const Size digits = DigitsEnd(s, q);
    if (digits > q && digits + 1 < s.size() && s[digits] == '+' &&
        IsDigit(s[digits + 1]))
      return s.substr(q, digits - q);
  }
  return {};
}

}  // namespace

std::string_view ExtractConnectNick(std::string_view line) {
  static const Pattern p(R"(([^\s]+)\s(dis)?connected)");
  return p.Group(line, 1);
}

std::string_view ExtractKiller(std::string_view line, int dialect) {
  if (dialect == 1 || dialect == 2) {
    const Bracketed m = FindBracketed(line);
    return m.word == kNone ? std::string_view()
                           : line.substr(m.word, m.bracket - 1 - m.word);
  }
  return KillerAfterKilledBy(line, false).In(line);
}

// "([^\s]+)\skilled\sby": the word that ends one blank before the first
// "killed\sby" that has such a word.
std::string_view ExtractVictim(std::string_view line) {
  return ExtractKillerAndVictim(line).victim;
}

// The killer (as ExtractKiller for dialects 3 to 5) and the victim each come
// from the first "killed\sby" that meets their own condition; one walk over
// the "killed"s finds both.
KillParticipants ExtractKillerAndVictim(std::string_view line) {
  KillParticipants out;
  bool killer = false;
  bool victim = false;
  for (Size k = FindText(line, "killed"); k != kNone && !(killer && victim);
       k = FindText(line, "killed", k + 1)) {
    if (!KilledByAt(line, k)) continue;
    if (!victim && WordAndBlankBefore(line, k)) {
      const Size start = RunStart(line, k - 1);
      out.victim = line.substr(start, k - 1 - start);
      victim = true;
    }
    if (!killer && BlankAt(line, k + 9) && WordAt(line, k + 10)) {
      out.killer = line.substr(k + 10, RunEnd(line, k + 10) - (k + 10));
      killer = true;
    }
  }
  return out;
}

// "([^\s]+)\skilled\sby\s([^\s]+)\sfrom": as the victim, with a killer
// that is followed by a blank and "from".
KillParticipants ExtractVictimKillerFrom(std::string_view line) {
  for (Size k = FindText(line, "killed"); k != kNone;
       k = FindText(line, "killed", k + 1)) {
    if (!WordAndBlankBefore(line, k) || !KilledByAt(line, k) ||
        !BlankAt(line, k + 9) || !WordAt(line, k + 10))
      continue;
    const Size end = RunEnd(line, k + 10);
    if (!BlankAt(line, end) || !TextAt(line, end + 1, "from")) continue;
    const Size start = RunStart(line, k - 1);
    return {line.substr(start, k - 1 - start), line.substr(k + 10, end - k - 10)};
  }
  return {};
}

std::string_view ExtractWeapon(std::string_view line) { return WeaponOf(line); }

std::string_view ExtractHT(std::string_view line) {
  return LabelledCount(line, "HT");
}

std::string_view ExtractBT(std::string_view line) {
  return LabelledCount(line, "BT");
}

std::string_view ExtractHitPower(std::string_view line) {
  return HitPower(line).whole;
}

std::string_view ExtractArmourPiercing(std::string_view line) {
  return ArmourPiercing(line).whole;
}

std::string_view ExtractHitImpulse(std::string_view line) {
  return HitImpulse(line).whole;
}

bool IsCompositeShot(std::string_view hit_power, std::string_view weapon,
                     bool hlsostav) {
  // Only a text with "+" can be a composite cartridge.
  if (!hlsostav || !Contains(hit_power, "+")) return false;
  const std::string_view parts = CompositeCount(hit_power);
  if (parts.empty()) return false;
  // "at least 2": skip leading zeros; any number of two or more digits is big
  // enough.
  std::size_t i = 0;
  while (i + 1 < parts.size() && parts[i] == '0') ++i;
  const std::string_view n = parts.substr(i);
  if (n.size() == 1 && n[0] < '2') return false;
  for (const char* w : {"mp_wpn_bm16", "mp_wpn_toz34", "mp_wpn_wincheaster1300",
                        "mp_wpn_spas12", "mp_wpn_protecta", "grenade"}) {
    if (Contains(weapon, w)) return false;
  }
  return true;
}

std::string_view ScanKiller(std::string_view line, int dialect) {
  if (dialect == 1 || dialect == 2) return ExtractKiller(line, dialect);
  return KillerAfterKilledBy(line, true).In(line);
}

std::string_view ScanVictim(std::string_view line) {
  return ExtractVictim(line);
}

std::string_view ScanWeapon(std::string_view line) { return WeaponOf(line); }

std::string_view ScanHitPowerValue(std::string_view line) {
  return HitPower(line).number;
}

std::string_view ScanArmourPiercingValue(std::string_view line) {
  return ArmourPiercing(line).number;
}

std::string_view ScanHitImpulseValue(std::string_view line) {
  return HitImpulse(line).number;
}

}  // namespace vigilog
