// One player's charts, gathered from the shot index.
#include "charts/player_charts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>

#include "log/extractors.h"
#include "shots/shot_patterns.h"
#include "shots/shot_rules.h"

namespace vigilog::charts {
namespace {

void StartDistribution(Distribution& d, const BinGrid& grid,
                       const std::vector<std::uint32_t>& all) {
  // The background starts as every player's count per bin; AddValue then takes the player's own
  // shots back out of it.
  d.bins = grid;
  d.mine.assign(grid.count(), 0);
  d.others = all;
  d.lines.assign(grid.count(), {});
}

void AddValue(Distribution& d, double value, std::uint32_t line) {
  // NaN means a shot without a number; it is skipped and counts toward neither values nor over.
  if (std::isnan(value)) return;
  const std::size_t bin = d.bins.BinOf(value);
  ++d.mine[bin];
  --d.others[bin];  // the player's own shots are not background
  d.lines[bin].push_back(line);
  ++d.values;
  // over is counted by bin: a value counts as over when the grid marks its bin as over the limit.
  if (d.bins.over(bin)) ++d.over;
}

// The most repeated value of a pair's impulses; the first one reached wins a
// tie.
void FindCommonImpulse(PairChart& chart, const std::vector<const Shot*>& shots,
                       const ShotIndex& index) {
  std::unordered_map<double, std::size_t> counts;
  const Shot* best = nullptr;
  std::size_t best_count = 0;
  for (const Shot* s : shots) {
    if (std::isnan(s->hit_impulse)) continue;
    // Impulses are counted by exact double value. best moves only when a count strictly exceeds
    // the best, so with impulses 5, 7, 7, 5 the value 7 reaches 2 first and keeps the lead when 5
    // ties it.
    const std::size_t n = ++counts[s->hit_impulse];
    if (n > best_count) {
      best_count = n;
      best = s;
    }
  }
  if (!best) return;
  // The text comes from the kill line of the shot that last raised the count. It is reduced to its
  // first decimal number, or kept whole when it has none.
  const std::string_view cell =
      ExtractHitImpulse(index.input.kill_lines[best->line]);
  const std::string_view number = shots::FirstDecimal(cell);
  chart.common_impulse.assign(number.empty() ? cell : number);
  chart.common_impulse_count = best_count;
}

}  // namespace

PlayerCharts ChartsForPlayer(const ShotIndex& index, std::string_view nick,
                             const Options& options) {
  PlayerCharts charts;
  charts.nick.assign(nick);
  charts.impulse_is_distance = index.impulse_is_distance;
  const auto found = index.by_shooter.find(nick);
  // An unknown nick returns only the nick and the distance flag, with no pairs and an empty time
  // line.
  if (found == index.by_shooter.end()) return charts;
  const std::vector<Shot>& shots = found->second;
  charts.shots = shots.size();

  // The player's shots per pair, pairs in order of first use.
  std::vector<std::vector<const Shot*>> per_pair;
  std::unordered_map<std::uint32_t, std::size_t> slot_of;
  for (const Shot& s : shots) {
    // try_emplace gives a new pair the next slot, so pairs keep the order of their first shot.
    auto [it, added] = slot_of.try_emplace(s.pair, per_pair.size());
    if (added) per_pair.emplace_back();
    per_pair[it->second].push_back(&s);
  }
  for (const std::vector<const Shot*>& list : per_pair) {
    const PairFacts& f = index.pairs[list.front()->pair];
    PairChart chart;
    chart.weapon = f.weapon;
    chart.ap_key = f.ap_key;
    chart.unchecked = f.unchecked;
    chart.unknown_ammunition = f.unknown_ammunition;
    chart.assessed = index.assessed;
    chart.shots = list.size();
    StartDistribution(chart.hit_power, f.hit_power_bins, f.hit_power_all);
    StartDistribution(chart.hit_impulse, f.hit_impulse_bins,
                      f.hit_impulse_all);
    for (const Shot* s : list) {
      AddValue(chart.hit_power, s->hit_power, s->line);
      // The table compares the impulse only after a hit power with a number.
      if (!std::isnan(s->hit_power) || !f.hit_impulse_limit)
        AddValue(chart.hit_impulse, s->hit_impulse, s->line);
    }
    // The common impulse is taken over all of the pair's shots, including those the impulse
    // distribution left out.
    FindCommonImpulse(chart, list, index);
    charts.pairs.push_back(std::move(chart));
  }
  // Pairs with shots over a limit first (where an administrator looks
  // first), then the most used.
  std::stable_sort(charts.pairs.begin(), charts.pairs.end(),
                   [](const PairChart& a, const PairChart& b) {
                     const std::size_t over_a =
                         a.hit_power.over + a.hit_impulse.over;
                     const std::size_t over_b =
                         b.hit_power.over + b.hit_impulse.over;
                     // Ties in the over-limit count fall back to more shots first, and stable_sort
                     // keeps first-use order among full ties.
                     if (over_a != over_b) return over_a > over_b;
                     return a.shots > b.shots;
                   });

  // The hit-impulse marking as the killer-mode table applies it: listed
  // values are marked only when more than maxhim of them are counted.
  std::vector<bool> listed;
  // listed stays empty when hlhim is off, and the time-line loop reads that as no listed marking.
  if (options.hlhim) {
    listed.assign(shots.size(), false);
    std::size_t count = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
      const std::string_view line = index.input.kill_lines[shots[i].line];
      // In kill formats up to 2, the first column is the player's own nick; later formats take the
      // victim from the line.
      const std::string_view column0 =
          index.input.kill_format <= 2 ? nick : ExtractVictim(line);
      const shots::HitImpulseFacts f = shots::HitImpulseFactsOf(
          ExtractWeapon(line), column0, ExtractHitImpulse(line), options.hims);
      listed[i] = f.considered && f.listed;
      // Listed shots that are knife exceptions are still marked, but they do not count toward the
      // maxhim threshold.
      if (listed[i] && !f.knife_exception) ++count;
    }
    // When HitImpulseMarkingApplies rejects the count, no shot keeps a listed mark.
    if (!shots::HitImpulseMarkingApplies(count, options.maxhim))
      listed.clear();
  }

  const double lines = static_cast<double>(
      std::max<std::size_t>(1, index.input.kill_lines.size()));
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const Shot& s = shots[i];
    const PairFacts& f = index.pairs[s.pair];
    // Only shots with a numbered hit power and a positive hit-power limit go on the time line,
    // because y is their ratio: 250 against a limit of 200 gives y = 1.25.
    if (!f.hit_power_limit || !(*f.hit_power_limit > 0) ||
        std::isnan(s.hit_power))
      continue;
    PointMark mark = PointMark::kNone;
    // Being over either limit outranks a listed impulse. The impulse limit is checked only when
    // the pair has one and the shot's impulse is a number.
    if (shots::OverLimit(s.hit_power, *f.hit_power_limit) ||
        (f.hit_impulse_limit && !std::isnan(s.hit_impulse) &&
         shots::OverLimit(s.hit_impulse, *f.hit_impulse_limit)))
      mark = PointMark::kOverLimit;
    else if (!listed.empty() && listed[i])
      mark = PointMark::kListedImpulse;
    if (mark != PointMark::kNone) ++charts.marked;
    charts.time_line.push_back({static_cast<double>(s.line) / lines,
                                s.hit_power / *f.hit_power_limit, mark,
                                s.line});
  }
  return charts;
}

std::vector<std::size_t> TableRowsOfLines(
    const FragTable& table, const LineViews& kill_lines,
    const std::vector<std::uint32_t>& lines) {
  std::vector<std::size_t> rows;
  // No selected lines, or a table without save_enabled, gives no rows.
  if (lines.empty() || !table.save_enabled) return rows;
  // std::less gives a total order on pointers even into unrelated buffers, where the built-in <
  // does not.
  const std::less<const char*> before;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    // The first cell that points into a line (some cells are fixed texts).
    for (std::size_t c = 0; c < table.columns; ++c) {
      const std::string_view text = table.text(r, c);
      if (text.empty()) continue;
      const char* p = text.data();
      // The last selected line starting at or before p.
      auto it = std::upper_bound(
          lines.begin(), lines.end(), p, [&](const char* q, std::uint32_t l) {
            // upper_bound needs the kill lines at ascending indices to start at ascending
            // addresses, as lines cut in order from one buffer do.
            return before(q, kill_lines[l].data());
          });
      // A cell that starts before every selected line cannot belong to one of them.
      if (it == lines.begin()) continue;
      const std::string_view line = kill_lines[*(it - 1)];
      // The cell's start is already at or after the line's start, so it belongs to the line when
      // it also ends no later than the line.
      if (!before(line.data() + line.size(), p + text.size())) {
        rows.push_back(r);
        // The first matching cell decides the row, so each row is added at most once.
        break;
      }
    }
  }
  return rows;
}

}  // namespace vigilog::charts
