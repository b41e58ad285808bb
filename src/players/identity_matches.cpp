// FindIdentityMatches by walk and by index; both keep the nicks of lines that
// hold a value whole, then sort them in the player-list order.
#include "players/identity_matches.h"

#include <unordered_set>

#include "log/grammar.h"
#include "players/nick_order.h"
#include "players/player_index.h"
#include "players/whole_value.h"

namespace vigilog {
namespace {

// Matches gathered once each; an address many players share (a club behind
// one router) may bring thousands of lines, so the seen test is a hash set.
class Matches {
 public:
  explicit Matches(std::string_view nick) : nick_(nick) {}
  void Add(std::string_view candidate) {
    if (candidate.empty() || candidate == nick_) return;
    if (seen_.insert(candidate).second) list_.emplace_back(candidate);
  }
  std::vector<std::string> Sorted(const ParsedLog& log) {
    SortInPlayerListOrder(log.player_names, list_);
    return std::move(list_);
  }

 private:
  std::string_view nick_;
  std::unordered_set<std::string_view> seen_;
  std::vector<std::string> list_;
};

}  // namespace

std::vector<std::string> FindIdentityMatches(
    const ParsedLog& log, std::string_view nick,
    const std::vector<std::string>& hashes,
    const std::vector<std::string>& ips) {
  Matches matches(nick);
  for (std::string_view line : log.session_lines) {
    for (const auto* set : {&hashes, &ips}) {
      for (const std::string& value : *set) {
        if (ContainsWholeValue(line, value)) matches.Add(SessionNick(line));
      }
    }
  }
  return matches.Sorted(log);
}

std::vector<std::string> FindIdentityMatches(
    const ParsedLog& log, const PlayerIndex& index, std::string_view nick,
    const std::vector<std::string>& hashes,
    const std::vector<std::string>& ips) {
  Matches matches(nick);
  // Most lines with the player's own values are the player's own lines, which
  // never match: both lists ascend, so a merge skips them without a pattern.
  const std::vector<std::uint32_t>& own = index.SessionLinesOf(nick);
  for (const auto* set : {&hashes, &ips}) {
    for (const std::string& value : *set) {
      if (const std::vector<std::uint32_t>* lines =
              index.SessionLinesWithValue(value)) {
        auto next_own = own.begin();
        for (std::uint32_t i : *lines) {
          while (next_own != own.end() && *next_own < i) ++next_own;
          if (next_own != own.end() && *next_own == i) continue;
          matches.Add(SessionNick(log.session_lines[i]));
        }
      } else {
        for (std::uint32_t i = 0; i < log.session_lines.size(); ++i) {
          if (ContainsWholeValue(log.session_lines[i], value)) {
            matches.Add(SessionNick(log.session_lines[i]));
          }
        }
      }
    }
  }
  return matches.Sorted(log);
}

std::vector<std::string> MatchListEntries(
    const std::vector<std::string>& matches) {
  if (matches.empty()) return {std::string(kNoMatches)};
  return matches;
}

}  // namespace vigilog
