// The people on the generated server: unique nicks of many styles (Latin,
// Cyrillic, clan brackets, nicks that look like console markers, case twins),
// each with a hash, an IP address and a ping, some sharing a hash or an address
// under another nick as real servers see it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "rng.h"

namespace genlog {

struct Player {
  std::string nick;
  std::string hash;  // 32 lower-case hex digits
  std::string ip;
  int ping = 50;
  int session_id = 0;  // 0 while offline
  bool online = false;
};

class PlayerPool {
 public:
  explicit PlayerPool(Rng& rng) : rng_(rng) {}

  // A new person (or, now and then, a known one under a new nick), offline.
  int Create();
  Player& at(int index) { return players_[static_cast<std::size_t>(index)]; }
  const Player& at(int index) const { return players_[static_cast<std::size_t>(index)]; }
  int size() const { return static_cast<int>(players_.size()); }

  // Brings a player online with a fresh session id; returns the player's index.
  void Connect(int index);
  void Disconnect(int index);
  const std::vector<int>& online() const { return online_; }
  // An online player other than `other` (or any when `other` < 0); -1 when none.
  int RandomOnline(int other = -1);
  // An offline player, -1 when there is none.
  int RandomOffline();

 private:
  std::string NewNick();
  std::string NewHash();
  std::string NewIp();

  Rng& rng_;
  std::vector<Player> players_;
  std::vector<int> online_;
  std::unordered_set<std::string> nicks_;
  int next_session_ = 1;
};

}  // namespace genlog
