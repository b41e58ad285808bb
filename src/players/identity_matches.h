// Identity matching: the other nicks whose session lines show one of the
// player's hashes or IP addresses, as a whole value anywhere in the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "log/parsed_log.h"

namespace vigilog {

class PlayerIndex;

inline constexpr std::string_view kNoMatches = "нет совпадений";

// Sorted in the player-list order, without duplicates, never `nick`.
std::vector<std::string> FindIdentityMatches(
    const ParsedLog& log, std::string_view nick,
    const std::vector<std::string>& hashes,
    const std::vector<std::string>& ips);
// The same through an index built from `log`.
std::vector<std::string> FindIdentityMatches(
    const ParsedLog& log, const PlayerIndex& index, std::string_view nick,
    const std::vector<std::string>& hashes,
    const std::vector<std::string>& ips);

// The rows the match list shows: the matches, or the single "нет совпадений".
std::vector<std::string> MatchListEntries(
    const std::vector<std::string>& matches);

}  // namespace vigilog
