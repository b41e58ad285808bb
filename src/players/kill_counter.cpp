// Counting kills: each count keys a line by the text that stands where a nick
// would have to stand for the dossier's test to hold (the text between
// " killed by " and the first " from " after it, the text before the first
// " killed by ", ...). A nick holding that cutting token is left to a walk, so
// every answer equals the walk's.
#include "players/kill_counter.h"

#include <algorithm>
#include <vector>

#include "players/whole_value.h"

namespace vigilog {
namespace {

constexpr std::string_view kKilledBy = " killed by ";
constexpr std::string_view kFrom = " from ";

// Adds one to each distinct key of one line.
void CountDistinct(std::unordered_map<std::string_view, std::uint32_t>& counts,
                   std::vector<std::string_view>& keys) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (std::string_view k : keys) ++counts[k];
  keys.clear();
}

}  // namespace

KillCounter::KillCounter(const ParsedLog& log) {
  std::vector<std::string_view> keys;
  const int format = log.kill_format;
  for (std::string_view line : log.kill_lines) {
    if (format == 1 || format == 2) {
      std::size_t a = line.find(" [");
      if (a != std::string_view::npos) ++hits_[line.substr(0, a)];
    } else if (format >= 3) {
      for (std::size_t a = line.find(kKilledBy); a != std::string_view::npos;
           a = line.find(kKilledBy, a + 1)) {
        std::size_t start = a + kKilledBy.size();
        std::size_t b = line.find(kFrom, start);
        if (b == std::string_view::npos)
          break;  // no later " killed by " has one either
        keys.push_back(line.substr(start, b - start));
      }
      CountDistinct(kills_, keys);
      std::size_t first = line.find(kKilledBy);
      if (first != std::string_view::npos)
        keys.push_back(line.substr(0, first));
      if (log.signed_log) {
        const std::size_t third =
            detail::AfterChars(line, 2);  // after a two-character prefix
        std::size_t second = line.find(kKilledBy, third);
        if (second != std::string_view::npos)
          keys.push_back(line.substr(third, second - third));
      }
      CountDistinct(deaths_, keys);
    }
  }
}

std::optional<std::uint32_t> KillCounter::Hits(std::string_view nick) const {
  if (nick.find(" [") != std::string_view::npos) return std::nullopt;
  auto it = hits_.find(nick);
  return it == hits_.end() ? 0 : it->second;
}

std::optional<std::uint32_t> KillCounter::Kills(std::string_view nick) const {
  // " from " also occurs straddling the nick's end when the nick ends in "
  // from".
  if (nick.find(" from") != std::string_view::npos) return std::nullopt;
  auto it = kills_.find(nick);
  return it == kills_.end() ? 0 : it->second;
}

std::optional<std::uint32_t> KillCounter::Deaths(std::string_view nick) const {
  if (nick.find(" killed by") != std::string_view::npos) return std::nullopt;
  auto it = deaths_.find(nick);
  return it == deaths_.end() ? 0 : it->second;
}

}  // namespace vigilog
