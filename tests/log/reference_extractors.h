// The kill-line extractors (and the session line's nick) written as the
// patterns they implement, run by the regular-expression engine: the
// reference the hand-written scanners must agree with on every input.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log/extractors.h"
#include "log/grammar.h"
#include "log/pattern.h"

namespace vigilog::reference {

// Finds a compiled pattern by comparing the pointer, not the characters, so each distinct literal
// pointer is compiled once per thread, then returns the given group of `line`.
inline std::string_view Group(std::string_view line, const char* perl,
                              int group) {
  // One compiled pattern per text, kept for the whole run.
  static thread_local std::vector<std::pair<const char*, std::unique_ptr<Pattern>>>
      cache;
  for (const auto& [text, pattern] : cache)
    if (text == perl) return pattern->Group(line, group);
  // Compiles on first use; later calls with the same pointer reuse it.
  cache.emplace_back(perl, std::make_unique<Pattern>(perl));
  return cache.back().second->Group(line, group);
}

// `[^\s]+` is one run of non-blanks and `\s` one blank; group 1 is the token before " [token] ".
inline constexpr const char* kKillerBracketed = R"(([^\s]+)\s\[[^\s]+\]\s)";
inline constexpr const char* kWeaponBracketed = R"([^\s]+\s(\[[^\s]+\])\s)";
inline constexpr const char* kWeaponFrom = R"([^\s]+\sfrom\s([^\s]+)\s)";
// Group 1 is the whole field, group 3 an optional "N+", group 4 the decimal: "HP 2+0.50" gives
// "2+" and "0.50", "HIT=0.63" gives group 4 "0.63".
inline constexpr const char* kHitPower = R"(((HIT=|HP\s)(\d+\+)?(\d+\.\d+)))";
// Group 4 excludes the optional minus of group 3, so "AP=-0.80" gives "0.80" as the value.
inline constexpr const char* kArmourPiercing = R"(((AP=|K_AP\s)(\-)?(\d+\.\d+)))";
// Group 3 is the value: "HIM=80.01" gives "80.01".
inline constexpr const char* kHitImpulse =
    R"(((HIM=|HIM\s|DIST\s|DST=)(\d+\.\d+)))";
inline constexpr const char* kVictimKillerFrom =
    R"(([^\s]+)\skilled\sby\s([^\s]+)\sfrom)";

inline bool Contains(std::string_view s, std::string_view t) {
  return s.find(t) != std::string_view::npos;
}

// Picks the "from" pattern when both substrings occur anywhere in the line, else the bracketed
// one; a body kill line gives "mp_wpn_ak74".
inline std::string_view Weapon(std::string_view line) {
  if (Contains(line, "killed by") && Contains(line, "from"))
    return Group(line, kWeaponFrom, 1);
  return Group(line, kWeaponBracketed, 1);
}

// Each extractor beside its reference, by name.
struct Pair {
  const char* name;
  std::string_view (*fast)(std::string_view);
  std::string_view (*slow)(std::string_view);
};

// Built once, on the first call.
inline const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = {
      {"killer_d1", [](std::string_view l) { return ExtractKiller(l, 1); },
       [](std::string_view l) { return Group(l, kKillerBracketed, 1); }},
      {"killer_d3", [](std::string_view l) { return ExtractKiller(l, 3); },
       [](std::string_view l) {
         // Without a blank after the nick, so a nick ending the line still matches here, but not
         // in the "scan_killer_d5" pattern.
         return Group(l, R"(killed\sby\s([^\s]+))", 1);
       }},
      {"scan_killer_d2", [](std::string_view l) { return ScanKiller(l, 2); },
       [](std::string_view l) { return Group(l, kKillerBracketed, 1); }},
      {"scan_killer_d5", [](std::string_view l) { return ScanKiller(l, 5); },
       [](std::string_view l) {
         return Group(l, R"(killed\sby\s([^\s]+)\s)", 1);
       }},
      {"killer_and_victim_killer",
       [](std::string_view l) { return ExtractKillerAndVictim(l).killer; },
       [](std::string_view l) {
         return Group(l, R"(killed\sby\s([^\s]+))", 1);
       }},
      {"killer_and_victim_victim",
       [](std::string_view l) { return ExtractKillerAndVictim(l).victim; },
       [](std::string_view l) {
         return Group(l, R"(([^\s]+)\skilled\sby)", 1);
       }},
      {"victim", ExtractVictim,
       [](std::string_view l) {
         return Group(l, R"(([^\s]+)\skilled\sby)", 1);
       }},
      {"participants_victim",
       [](std::string_view l) { return ExtractVictimKillerFrom(l).victim; },
       [](std::string_view l) { return Group(l, kVictimKillerFrom, 1); }},
      {"participants_killer",
       [](std::string_view l) { return ExtractVictimKillerFrom(l).killer; },
       [](std::string_view l) { return Group(l, kVictimKillerFrom, 2); }},
      {"weapon", ExtractWeapon, Weapon},
      {"scan_weapon", ScanWeapon, Weapon},
      {"ht", ExtractHT,
       [](std::string_view l) { return Group(l, R"((HT(=|\s)\d+))", 1); }},
      {"bt", ExtractBT,
       [](std::string_view l) { return Group(l, R"((BT(=|\s)\d+))", 1); }},
      {"hit_power", ExtractHitPower,
       [](std::string_view l) { return Group(l, kHitPower, 1); }},
      {"hit_power_value", ScanHitPowerValue,
       [](std::string_view l) { return Group(l, kHitPower, 4); }},
      {"armour_piercing", ExtractArmourPiercing,
       [](std::string_view l) { return Group(l, kArmourPiercing, 1); }},
      {"armour_piercing_value", ScanArmourPiercingValue,
       [](std::string_view l) { return Group(l, kArmourPiercing, 4); }},
      {"hit_impulse", ExtractHitImpulse,
       [](std::string_view l) { return Group(l, kHitImpulse, 1); }},
      {"hit_impulse_value", ScanHitImpulseValue,
       [](std::string_view l) { return Group(l, kHitImpulse, 3); }},
      {"session_nick", SessionNick,
       [](std::string_view l) {
         // Group 2 is the nick; an optional blank may come before the colon, and the nick must be
         // followed directly by "), ": "(name: Raven), " gives "Raven".
         return Group(l, R"(\(name(\s)?\:\s([^\s]+)\)\,\s)", 2);
       }},
      {"composite_count",
       [](std::string_view l) {
         // IsCompositeShot's count, through its decision on a plain weapon.
         return IsCompositeShot(l, "w", true) ? std::string_view("yes")
                                              : std::string_view("no");
       },
       [](std::string_view l) {
         // The digits before '+' after "HIT=" or "HP ", with a digit required after the '+'; a
         // line without them gives an empty group and "no".
         const std::string_view n = Group(l, R"((HIT=|HP\s)(\d+)\+\d)", 2);
         std::size_t i = 0;
         while (i + 1 < n.size() && n[i] == '0') ++i;
         // Leading zeros are dropped but one digit is kept; the answer is "yes" when the count is
         // 2 or more: "HIT=2+0.5" and "HIT=10+0.5" give "yes", "HIT=01+0.5" gives "no".
         const bool big = !n.empty() && !(n.size() - i == 1 && n[i] < '2');
         return big ? std::string_view("yes") : std::string_view("no");
       }},
  };
  return pairs;
}

}  // namespace vigilog::reference
