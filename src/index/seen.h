// Questions to the identity index: every nick linked to a nick, hash or IP
// through shared hashes and IPs ("seen"), and the nicks of other logs that
// share a player's hashes or IPs (the dossier's "В других логах").
// Values match whole, as the dossier matches them: 1.2.3.4 is never found in
// 11.2.3.45, nor a hash inside a longer one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "index/index_store.h"

namespace vigilog {

enum class SeenKind { kNick, kHash, kIp };

struct SeenQuery {
  SeenKind kind = SeenKind::kNick;
  std::string value;
  // Steps through a shared hash or IP: 1 gives the nicks that shared one of
  // them directly with the queried nick (or used the queried hash or IP).
  int depth = 1;
};

struct SeenLog {
  std::string path;
  std::int64_t modified = 0;  // Unix seconds of the log's last change
  std::uint64_t first_line = 0;  // 0: unknown (identity lines of a signed log)
  std::uint64_t last_line = 0;
  std::uint32_t sessions = 0;
  std::uint32_t kills = 0;  // the dossier's first counter
  std::uint32_t deaths = 0;
  std::uint32_t bans = 0;
};

struct SeenNick {
  std::string nick;
  int depth = 0;  // 0: the queried nick itself
  std::vector<std::string> hashes;  // sorted
  std::vector<std::string> ips;     // sorted
  std::vector<SeenLog> logs;        // latest first
};

// Nicks by depth, then by name (bytewise). Empty when nothing matches.
std::vector<SeenNick> FindSeen(IndexStore& store, const SeenQuery& query);

struct OtherNick {
  std::string nick;
  std::string path;  // the latest log in which it shared a value
  std::int64_t modified = 0;
  std::uint64_t last_line = 0;
  std::string shared;  // the hash or IP it shared there
};

// Other nicks whose session lines in a log other than `this_log` (an index
// path; may be empty) show one of `hashes` or `ips`; one entry per nick with
// its latest such log, latest first.
std::vector<OtherNick> FindOtherNicks(IndexStore& store, std::string_view nick,
                                      const std::vector<std::string>& hashes,
                                      const std::vector<std::string>& ips,
                                      std::string_view this_log);

// "2026-12-16 23:05" in local time; empty for 0.
std::string LocalDateText(std::int64_t unix_seconds);

}  // namespace vigilog
