// Player-list order by rank: every nick a session line names is in the player
// list (the loading pass adds it), so its rank there is its collation order.
#include "players/nick_order.h"

#include <algorithm>
#include <unordered_map>

#include "log/collation.h"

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
  // ones, in the user's collation.
  std::vector<std::size_t> ranks;
  ranks.reserve(nicks.size());
  for (const std::string& n : nicks) ranks.push_back(rank[n]);
  rank.clear();  // its keys view the strings moved below
  std::vector<std::pair<std::size_t, std::string>> ranked;
  ranked.reserve(nicks.size());
  for (std::size_t i = 0; i < nicks.size(); ++i)
    ranked.emplace_back(ranks[i], std::move(nicks[i]));
  static const Collator collator;
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    int c = collator.Compare(a.second, b.second);
    return c != 0 ? c < 0 : a.second < b.second;
  });
  nicks.clear();
  for (auto& [r, n] : ranked) {
    if (nicks.empty() || nicks.back() != n) nicks.push_back(std::move(n));
  }
}

}  // namespace vigilog
