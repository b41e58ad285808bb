// The few regular expressions the shot analysis applies on its own (besides
// the kill-line extractors): compiled once with JIT, safe to use from any
// thread.
#pragma once

#include <string_view>

namespace vigilog::shots {

// Group 1 of "level\_prefix\_(mp\_wpn\_[a-z\d]+)" when the weapon contains
// "level_prefix_" and matches; otherwise the weapon unchanged.
std::string_view StripLevelPrefix(std::string_view weapon);

// The first match of "(\d+\.\d+)", or an empty view.
std::string_view FirstDecimal(std::string_view text);

}  // namespace vigilog::shots
