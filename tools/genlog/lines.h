// The shapes of the lines a dedicated server and its kill-logging add-on write:
// engine lines, connects, kill lines of the five dialects with console markers,
// special kills, sv_listplayers answers, chat, ban lines and kills of level
// objects. Each call appends one line (UTF-8, no line end) to `out`.
#pragma once

#include <string>

#include "gen_options.h"
#include "players.h"
#include "rng.h"
#include "weapon_facts.h"

namespace genlog {

enum class SpecialKill { kHead, kSuicide, kEye, kKnife, kKnifeJoined, kGrenade, kBleeding, kAnomaly, kRadiation };
inline constexpr int kSpecialKillCount = 9;

class LineMaker {
 public:
  LineMaker(const GenOptions& options, Rng& rng, PlayerPool& pool);

  void BuildLine(std::string& out, int build);
  void EngineLine(std::string& out);
  void LevelLoadLine(std::string& out, int step, const char* level);
  const char* RandomLevel();

  void Connect(std::string& out, int player);
  void Disconnect(std::string& out, int player);

  // One shot of `killer` on `victim` in `dialect`; `marker` as given, or a
  // random console marker when null.
  void Kill(std::string& out, int dialect, int killer, int victim, const char* marker = nullptr);
  // A shot at a level object (a line the grammar must never take as a kill line).
  void ExcludedObjectKill(std::string& out, int dialect, int killer);
  void Special(std::string& out, SpecialKill kind, int killer, int victim);

  void ListPlayersCommand(std::string& out);
  void Session(std::string& out, int player);
  void Chat(std::string& out, int player);
  void Blocked(std::string& out, int player);
  void Banned(std::string& out, int player, bool also_blocked);

 private:
  struct Shot;
  Shot MakeShot();
  const char* RandomMarker();
  void Number(std::string& out, double value, int decimals);

  const GenOptions& options_;
  Rng& rng_;
  PlayerPool& pool_;
  EditionFacts facts_;
  int session_style_;
  const char* main_marker_;
};

}  // namespace genlog
