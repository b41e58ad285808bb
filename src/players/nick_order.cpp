// Player-list order by rank: every nick a session line names is in the player
// list (the loading pass adds it), so its rank there is its collation order.
#include "players/nick_order.h"

#include <algorithm>
#include <unordered_map>

namespace vigilog {

void SortInPlayerListOrder(const std::vector<std::string_view>& player_names,
                           std::vector<std::string>& nicks) {
  std::unordered_map<std::string_view, std::size_t> rank;
  rank.reserve(nicks.size());
  for (const std::string& n : nicks) rank.emplace(n, player_names.size());
  for (std::size_t i = 0; i < player_names.size(); ++i) {
    auto it = rank.find(player_names[i]);
    if (it != rank.end() && it->second == player_names.size()) it->second = i;
  }
  // A nick missing from the list (a hand-made store) goes after the listed
  // ones, in byte order.
  std::vector<std::pair<std::size_t, std::string>> ranked;
  ranked.reserve(nicks.size());
  for (std::string& n : nicks) {
    std::size_t r = rank[n];
    ranked.emplace_back(r, std::move(n));
  }
  std::sort(ranked.begin(), ranked.end());
  nicks.clear();
  for (auto& [r, n] : ranked) {
    if (nicks.empty() || nicks.back() != n) nicks.push_back(std::move(n));
  }
}

}  // namespace vigilog
