// The player dossier: what the log tells about one player (identity values,
// ping range, counters, identity text) and the nicks sharing a hash or IP.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "log/parsed_log.h"

namespace vigilog {

class KillCounter;
class PlayerIndex;

inline constexpr std::string_view kNoData = "нет данных";
inline constexpr std::string_view kNotInListPlayers =
    "Игрок не попал в listplayers";
inline constexpr std::string_view kSignedNoData =
    "Игрок никого не убил и его данных нет";
inline constexpr std::string_view kNoListPlayers =
    "Команда sv_listplayers ни разу не выполнялась";

// Every field is display text, as the dossier page shows it.
struct PlayerDossier {
  std::string nick;
  std::string hash;  // "нет данных", the value, or "B (изменялся 1 раз)"
  std::string ip;
  std::string session_id;
  std::string ping;  // "нет данных" or "от 40 до 80 (средн. 60)"
  std::string first_counter_caption;  // "Попаданий:" or "Убийств:"
  std::string first_counter;
  std::string deaths;
  std::string head_shots;
  std::string eye_shots;
  std::string knife_kills;
  std::string grenade_kills;
  std::string bleeding_deaths;
  std::string anomaly_deaths;
  std::string suicides;
  std::vector<std::string> identity_text;  // the lines of the player-data boxes
  std::vector<std::string> hashes;   // the player's hash set, first-seen order
  std::vector<std::string> ips;      // the player's IP set
  std::vector<std::string> matches;  // FindIdentityMatches, sorted
};

// The dossier's identity text alone (what the player-data boxes and the
// reports show), by walking the session and ban lines.
std::vector<std::string> IdentityText(const ParsedLog& log,
                                      std::string_view nick);

// The counters the identity index keeps of a player, as the dossier counts
// them: the first counter (hits in kill formats 1 and 2, kills from 3 on; 0
// without a format), the deaths (0 where the dossier shows none) and the ban
// lines of the player's identity text.
struct PlayerTally {
  std::uint32_t first = 0;
  std::uint32_t deaths = 0;
  std::uint32_t bans = 0;
};
PlayerTally TallyPlayer(const ParsedLog& log, const KillCounter& counter,
                        std::string_view nick);

// The dossier by walking every store of `log` once.
PlayerDossier BuildDossier(const ParsedLog& log, std::string_view nick);

// The same dossier through an index built from this `log` (same result; the
// cost no longer grows with the size of the log).
PlayerDossier BuildDossier(const ParsedLog& log, const PlayerIndex& index,
                           std::string_view nick);

}  // namespace vigilog
