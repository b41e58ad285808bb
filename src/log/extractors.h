// Kill-line field extractors. Each returns the leftmost match of its pattern
// (see extractors.cpp) as a view into its input, or an empty view when
// nothing matches.
#pragma once

#include <string_view>

namespace vigilog {

std::string_view ExtractConnectNick(std::string_view line);
std::string_view ExtractKiller(std::string_view line, int dialect);
std::string_view ExtractVictim(std::string_view line);
// Victim and killer of a kill line of dialects 3 to 5 when the killer is
// followed by a blank and "from"; both empty otherwise.
struct KillParticipants {
  std::string_view victim;
  std::string_view killer;
};
KillParticipants ExtractVictimKillerFrom(std::string_view line);
// ExtractKiller(line, 3) and ExtractVictim(line) in one search: what the
// loading pass takes from every kill line of dialects 3 to 5.
KillParticipants ExtractKillerAndVictim(std::string_view line);
std::string_view ExtractWeapon(std::string_view line);
std::string_view ExtractHT(std::string_view line);
std::string_view ExtractBT(std::string_view line);
std::string_view ExtractHitPower(std::string_view line);
std::string_view ExtractArmourPiercing(std::string_view line);
std::string_view ExtractHitImpulse(std::string_view line);

// True when a shot is to be shown as a composite cartridge.
bool IsCompositeShot(std::string_view hit_power, std::string_view weapon, bool hlsostav);

// The scan's variants: the same patterns with the differences the scan needs
// (a blank after the killer; bare numbers without label, prefix or sign).
std::string_view ScanKiller(std::string_view line, int dialect);
std::string_view ScanVictim(std::string_view line);
std::string_view ScanWeapon(std::string_view line);
std::string_view ScanHitPowerValue(std::string_view line);
std::string_view ScanArmourPiercingValue(std::string_view line);
std::string_view ScanHitImpulseValue(std::string_view line);

}  // namespace vigilog
