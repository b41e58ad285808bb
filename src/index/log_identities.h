// What the identity index keeps of one loaded log: every distinct (nick,
// hash, IP) of its session lines with where it was first and last seen, and
// the dossier's counters of each of those nicks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "log/parsed_log.h"

namespace vigilog {

struct Sighting {
  std::string nick;
  std::string hash;  // empty: the line named none
  std::string ip;    // empty: the line named none
  // Line numbers (from 1) in the log of the first and the last session line
  // with these values: the logs have no clock, so a position stands for the
  // time. 0 where the line is not one of the log's own (the identity lines a
  // signed log is read into).
  std::uint64_t first_line = 0;
  std::uint64_t last_line = 0;
  std::uint32_t sessions = 0;  // session lines with these values
};

struct PlayerCounts {
  std::string nick;
  std::uint32_t kills = 0;  // the dossier's first counter (hits in formats 1, 2)
  std::uint32_t deaths = 0;
  std::uint32_t bans = 0;
};

struct LogIdentities {
  std::vector<Sighting> sightings;  // in the order first seen
  std::vector<PlayerCounts> players;  // one per nick of `sightings`
};

// Reads the session lines with the dossier's own field patterns (the nick,
// hash and IP the dossier reads) and counts as the dossier counts.
LogIdentities ExtractIdentities(const ParsedLog& log);

}  // namespace vigilog
