// The charts of one player from the shot index: per pair the two
// distributions against the limit with the other players as background, the
// shares and the most repeated impulse value, and the time line of the
// player's shots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charts/bin_grid.h"
#include "charts/shot_index.h"
#include "settings/options.h"
#include "shots/frag_table.h"

namespace vigilog::charts {

// One distribution: the player's shots and everybody else's per bin, and
// the player's kill lines per bin (for selecting them in the shots table).
struct Distribution {
  BinGrid bins;
  std::vector<std::uint32_t> mine;
  std::vector<std::uint32_t> others;
  std::vector<std::vector<std::uint32_t>> lines;
  std::size_t values = 0;  // shots with a number
  std::size_t over = 0;    // of them above the limit
};

struct PairChart {
  std::string weapon;
  std::string ap_key;
  bool unchecked = false;
  bool unknown_ammunition = false;
  bool assessed = true;  // the log's build and dialect are judged at all
  std::size_t shots = 0;
  Distribution hit_power;
  Distribution hit_impulse;
  std::string common_impulse;  // the most repeated value as the log writes it
  std::size_t common_impulse_count = 0;
};

enum class PointMark : std::uint8_t { kNone, kOverLimit, kListedImpulse };

// A shot on the time line: x is its place among the log's kill lines (0..1),
// y its hit power over its limit (1 is the limit).
struct TimePoint {
  double x;
  double y;
  PointMark mark;
  std::uint32_t line;
};

struct PlayerCharts {
  std::string nick;
  bool impulse_is_distance = false;
  // Pairs with more shots over a limit first, then the most used.
  std::vector<PairChart> pairs;
  std::vector<TimePoint> time_line;
  std::size_t shots = 0;
  std::size_t marked = 0;  // shots with a marked time-line point
};

// The charts of `nick` (a player without shots gets none). The options give
// the hit-impulse list and its marking rule, as the shots table reads them.
PlayerCharts ChartsForPlayer(const ShotIndex& index, std::string_view nick,
                             const Options& options);

// The rows of `table` whose kill line is one of `lines` (indices into
// `kill_lines`, ascending): rows are matched by where their cells point.
std::vector<std::size_t> TableRowsOfLines(
    const FragTable& table, const LineViews& kill_lines,
    const std::vector<std::uint32_t>& lines);

}  // namespace vigilog::charts
