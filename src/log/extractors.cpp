// The kill-line field extractors: one compiled pattern each, shared by all
// threads (function-local statics are initialised once, thread-safely).
#include "log/extractors.h"

#include "log/pattern.h"

namespace vigilog {
namespace {

bool Contains(std::string_view s, std::string_view token) {
  return s.find(token) != std::string_view::npos;
}

const Pattern& KillerBracketed() {
  static const Pattern p(R"(([^\s]+)\s\[[^\s]+\]\s)");
  return p;
}

const Pattern& WeaponFrom() {
  static const Pattern p(R"([^\s]+\sfrom\s([^\s]+)\s)");
  return p;
}

const Pattern& WeaponBracketed() {
  static const Pattern p(R"([^\s]+\s(\[[^\s]+\])\s)");
  return p;
}

// Both the extractor and the scan choose the weapon pattern by containment
// alone, so a "from" inside a longer word leads to no match at all.
std::string_view WeaponOf(std::string_view line) {
  if (Contains(line, "killed by") && Contains(line, "from"))
    return WeaponFrom().Group(line, 1);
  return WeaponBracketed().Group(line, 1);
}

}  // namespace

std::string_view ExtractConnectNick(std::string_view line) {
  static const Pattern p(R"(([^\s]+)\s(dis)?connected)");
  return p.Group(line, 1);
}

std::string_view ExtractKiller(std::string_view line, int dialect) {
  if (dialect == 1 || dialect == 2) return KillerBracketed().Group(line, 1);
  static const Pattern p(R"(killed\sby\s([^\s]+))");
  return p.Group(line, 1);
}

std::string_view ExtractVictim(std::string_view line) {
  static const Pattern p(R"(([^\s]+)\skilled\sby)");
  return p.Group(line, 1);
}

std::string_view ExtractWeapon(std::string_view line) { return WeaponOf(line); }

std::string_view ExtractHT(std::string_view line) {
  static const Pattern p(R"((HT(=|\s)\d+))");
  return p.Group(line, 1);
}

std::string_view ExtractBT(std::string_view line) {
  static const Pattern p(R"((BT(=|\s)\d+))");
  return p.Group(line, 1);
}

namespace {

// The shot parameters: group 1 is label and number, as the table shows them;
// the scan takes the bare number from the same match (the extra group around
// the number changes nothing of what matches).
const Pattern& HitPowerPattern() {
  static const Pattern p(R"(((HIT=|HP\s)(\d+\+)?(\d+\.\d+)))");
  return p;
}
const Pattern& ArmourPiercingPattern() {
  static const Pattern p(R"(((AP=|K_AP\s)(\-)?(\d+\.\d+)))");
  return p;
}
const Pattern& HitImpulsePattern() {
  static const Pattern p(R"(((HIM=|HIM\s|DIST\s|DST=)(\d+\.\d+)))");
  return p;
}

}  // namespace

std::string_view ExtractHitPower(std::string_view line) {
  return HitPowerPattern().Group(line, 1);
}

std::string_view ExtractArmourPiercing(std::string_view line) {
  return ArmourPiercingPattern().Group(line, 1);
}

std::string_view ExtractHitImpulse(std::string_view line) {
  return HitImpulsePattern().Group(line, 1);
}

bool IsCompositeShot(std::string_view hit_power, std::string_view weapon,
                     bool hlsostav) {
  if (!hlsostav) return false;
  static const Pattern p(R"((HIT=|HP\s)(\d+)\+\d)");
  const std::string_view parts = p.Group(hit_power, 2);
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
  if (dialect == 1 || dialect == 2) return KillerBracketed().Group(line, 1);
  static const Pattern p(R"(killed\sby\s([^\s]+)\s)");
  return p.Group(line, 1);
}

std::string_view ScanVictim(std::string_view line) {
  return ExtractVictim(line);
}

std::string_view ScanWeapon(std::string_view line) { return WeaponOf(line); }

std::string_view ScanHitPowerValue(std::string_view line) {
  return HitPowerPattern().Group(line, 4);
}

std::string_view ScanArmourPiercingValue(std::string_view line) {
  return ArmourPiercingPattern().Group(line, 4);
}

std::string_view ScanHitImpulseValue(std::string_view line) {
  return HitImpulsePattern().Group(line, 3);
}

}  // namespace vigilog
