// The pictures of a player's charts: one per pair and distribution, and the
// time line, laid out as scenes with their titles.
#pragma once

#include <string>

#include "charts/player_charts.h"
#include "charts/scene.h"

namespace vigilog::charts {

enum class Measure { kHitPower, kHitImpulse };

// The colours the pictures take from the options: the over-limit colour of
// the shots table and the hit-impulse marking's colour.
struct ChartColours {
  Colour over_limit = Rgb(255, 0, 0);
  Colour listed_impulse = Rgb(0, 0, 255);
};

// The title of a pair: its name (weapon and ammunition) and its figures
// (shots, share over the HitPower limit, the most repeated impulse value).
std::string PairName(const PairChart& chart);
std::string PairFigures(const PairChart& chart, bool impulse_is_distance);
std::string PairTitle(const PairChart& chart, bool impulse_is_distance);

// A histogram of one distribution of a pair: the player's bars (over-limit
// bins in the over-limit colour), the other players behind them scaled to
// the player's count, and the limit as a vertical line. Each bin carries an
// invisible click target with its index.
Scene HistogramScene(const PairChart& chart, Measure measure,
                     bool impulse_is_distance, const ChartColours& colours);

// The time line: the player's shots across the log against their limit.
Scene TimeLineScene(const PlayerCharts& charts, const ChartColours& colours);

// A file name for a picture: "<nn>_<weapon>_<ap>_hit_power" and so on, with
// every character outside [A-Za-z0-9._-] as "_".
std::string PictureName(std::size_t pair_index, const PairChart& chart,
                        Measure measure);

}  // namespace vigilog::charts
