// The dossier's kill counters of every nick of a log, from one pass over its
// KillLines: hits (kill formats 1 and 2), kills and deaths (from 3 on). Part of
// the dossier's index, and alone what the identity index needs of a log.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "log/parsed_log.h"

namespace vigilog {

class KillCounter {
 public:
  // Reads `log` only while counting; the answers are views into its text.
  explicit KillCounter(const ParsedLog& log);

  // KillLines beginning with nick + " [", containing " killed by " + nick +
  // " from ", and the deaths of the dossier; nullopt when the nick contains the
  // token the counter cuts at, for a walk to answer.
  std::optional<std::uint32_t> Hits(std::string_view nick) const;
  std::optional<std::uint32_t> Kills(std::string_view nick) const;
  std::optional<std::uint32_t> Deaths(std::string_view nick) const;

 private:
  using CountMap = std::unordered_map<std::string_view, std::uint32_t>;
  CountMap hits_;
  CountMap kills_;
  CountMap deaths_;
};

}  // namespace vigilog
