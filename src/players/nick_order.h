// The order of the player list, applied to other lists of nicks (matches).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vigilog {

// Sorts `nicks` as the player list `player_names` orders them and drops
// entries equal to an earlier one.
void SortInPlayerListOrder(const std::vector<std::string_view>& player_names,
                           std::vector<std::string>& nicks);

}  // namespace vigilog
