// The few regular expressions the shot analysis applies on its own (besides
// the kill-line extractors): compiled once with JIT, safe to use from any
// thread.
#pragma once

#include <optional>
#include <string_view>

namespace vigilog::shots {

struct Participants {
  std::string_view victim;
  std::string_view killer;
};

// "([^\s]+)\skilled\sby\s([^\s]+)\sfrom": victim and killer of a kill line of
// dialects 3 to 5, for a player's own table. nullopt when the killer is not
// followed by a blank and "from".
std::optional<Participants> MatchVictimKillerFrom(std::string_view line);

// Group 1 of "level\_prefix\_(mp\_wpn\_[a-z\d]+)" when the weapon contains
// "level_prefix_" and matches; otherwise the weapon unchanged.
std::string_view StripLevelPrefix(std::string_view weapon);

// The first match of "(\d+\.\d+)", or an empty view.
std::string_view FirstDecimal(std::string_view text);

}  // namespace vigilog::shots
