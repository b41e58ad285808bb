// The shots of a whole log as numbers, grouped by shooter and by weapon-table
// pair, with each pair's bins and its distribution over all players: built
// once per load (a background job), so that the charts of any player only
// gather that player's shots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "charts/bin_grid.h"
#include "log/parsed_log.h"
#include "tables/weapon_table.h"

namespace vigilog::charts {

// What the index reads of a load: its own copy of the KillLines views, with
// the buffer they point into kept alive.
struct ShotIndexInput {
  std::shared_ptr<const LogText> buffer;
  LineViews kill_lines;
  int kill_format = 0;
  int game_build = 0;
};
ShotIndexInput SnapshotForCharts(const ParsedLog& log);

// One shot: its kill line, its pair and its two numbers (NaN: no number).
struct Shot {
  std::uint32_t line;
  std::uint32_t pair;
  double hit_power;
  double hit_impulse;
};

// A (weapon, AP key) pair as the row assessment sees it, with the limits the
// table colours by (nullopt where the assessment compares nothing).
struct PairFacts {
  std::string weapon;
  std::string ap_key;
  bool unchecked = false;           // a weapon never judged
  bool unknown_ammunition = false;  // the table has no HitPower limit
  std::optional<double> hit_power_limit;
  std::optional<double> hit_impulse_limit;
  BinGrid hit_power_bins;
  BinGrid hit_impulse_bins;
  // Shots of every player per bin.
  std::vector<std::uint32_t> hit_power_all;
  std::vector<std::uint32_t> hit_impulse_all;
};

struct ShotIndex {
  ShotIndexInput input;
  bool assessed = false;  // the (build, dialect) pair is one the table judges
  bool impulse_is_distance = false;  // the log writes DIST/DST, not HIM
  std::vector<PairFacts> pairs;
  // Each shooter's shots in log order; the nicks are views into the buffer.
  std::unordered_map<std::string_view, std::vector<Shot>> by_shooter;
};

// Builds the index. `table` is the weapon table of the log's edition (null:
// an empty table). nullopt when `stop` was requested.
std::optional<ShotIndex> BuildShotIndex(ShotIndexInput input,
                                        const WeaponTableFile* table,
                                        std::stop_token stop = {});

// The shooter of a kill line as the killer-mode table selects it (empty
// when the line names none).
std::string_view ShooterOf(std::string_view line, int kill_format);

}  // namespace vigilog::charts
