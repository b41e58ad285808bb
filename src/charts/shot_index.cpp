// The per-load shot index: lines are read on a few threads, each keeping its
// own shooters and pairs, which are merged in line order afterwards.
#include "charts/shot_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "log/extractors.h"
#include "shots/frag_layout.h"
#include "shots/limit_cache.h"
#include "shots/parallel.h"
#include "shots/shot_rules.h"

namespace vigilog::charts {
namespace {

constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// A pair as one thread first meets it, kept until the merge gives it a global id and its limits.
struct PairDraft {
  std::string weapon;
  std::string ap_key;
  bool unchecked = false;
};

// What one thread gathers of its range of lines.
struct Part {
  // Indexed by local pair id, which is the value pair_ids holds for the pair's key.
  std::vector<PairDraft> pairs;
  std::unordered_map<std::string, std::uint32_t> pair_ids;
  // Keys are views into the kill lines, so they stay valid only while the input's buffer is alive.
  std::unordered_map<std::string_view, std::vector<Shot>> by_shooter;
  std::vector<std::string_view> shooter_order;  // first appearance
  bool stopped = false;
};

// nullopt becomes NaN, so every shot carries two doubles.
double ValueOr(std::optional<double> v) { return v ? *v : kNoNumber; }

// Reads kill lines [begin, end) into part. The shooter is chosen the same way as in ShooterOf, and
// a line with no shooter is dropped. Past format 2, a line with no victim is dropped as well.
void ReadRange(const ShotIndexInput& in, const shots::AssessmentRow* map,
               std::size_t begin, std::size_t end, std::stop_token stop,
               Part& part) {
  // Both strings are reused for every line, so their capacity carries over instead of being
  // allocated again.
  std::string key;
  std::string ap_storage;
  for (std::size_t i = begin; i < end; ++i) {
    // The stop token is checked only when i is a multiple of 65536, which keeps the cost per line
    // low. A requested stop leaves the part incomplete and flagged.
    if ((i & 0xFFFF) == 0 && stop.stop_requested()) {
      part.stopped = true;
      return;
    }
    const std::string_view line = in.kill_lines[i];
    std::string_view shooter;
    std::string_view column0;
    if (in.kill_format <= 2) {
      shooter = ExtractKiller(line, 1);
      column0 = shooter;
    } else {
      const KillParticipants who = ExtractVictimKillerFrom(line);
      if (who.victim.empty()) continue;
      shooter = who.killer;
      column0 = who.victim;
    }
    if (shooter.empty()) continue;

    const std::string_view weapon_cell = ExtractWeapon(line);
    shots::RowPair pair;
    if (map != nullptr) {
      pair = shots::PairOfRow(weapon_cell, ExtractArmourPiercing(line),
                              column0, *map, ap_storage);
    } else {
      pair.weapon = weapon_cell;
    }
    // The key is the weapon, a newline, then the AP key, e.g. "AK\nBP". Equal keys share one local
    // id, and the draft is stored only the first time.
    key.assign(pair.weapon);
    key.push_back('\n');
    key.append(pair.ap_key);
    auto [it, added] = part.pair_ids.try_emplace(
        key, static_cast<std::uint32_t>(part.pairs.size()));
    if (added)
      part.pairs.push_back({std::string(pair.weapon), std::string(pair.ap_key),
                            pair.unchecked});

    // try_emplace creates the list only for a new shooter, whose first appearance is then
    // recorded.
    auto [shots_it, new_shooter] = part.by_shooter.try_emplace(shooter);
    if (new_shooter) part.shooter_order.push_back(shooter);
    shots_it->second.push_back(
        {static_cast<std::uint32_t>(i), it->second,
         ValueOr(shots::HitPowerCellValue(ExtractHitPower(line))),
         ValueOr(shots::HitImpulseCellValue(ExtractHitImpulse(line)))});
  }
}

// At most the hardware count (taken as 1 when it reports 0), at most 8, and one thread per 4096
// lines plus one. For example, 10000 lines on 16 cores give min(16, 8, 3) = 3.
std::size_t ReadThreads(std::size_t lines) {
  const std::size_t hardware =
      std::max(1u, std::thread::hardware_concurrency());
  return std::min<std::size_t>({hardware, 8, lines / 4096 + 1});
}

void Count(std::vector<std::uint32_t>& counts, const BinGrid& grid,
           double value) {
  // NaN values are never counted.
  if (!std::isnan(value)) ++counts[grid.BinOf(value)];
}

}  // namespace

ShotIndexInput SnapshotForCharts(const ParsedLog& log) {
  return {log.buffer, log.kill_lines, log.kill_format, log.game_build};
}

std::string_view ShooterOf(std::string_view line, int kill_format) {
  if (kill_format <= 2) return ExtractKiller(line, 1);
  const KillParticipants who = ExtractVictimKillerFrom(line);
  return who.victim.empty() ? std::string_view() : who.killer;
}

std::optional<ShotIndex> BuildShotIndex(ShotIndexInput input,
                                        const WeaponTableFile* table,
                                        std::stop_token stop) {
  ShotIndex index;
  index.input = std::move(input);
  const ShotIndexInput& in = index.input;
  // A dialect with no layout yields an index with no pairs and no shots.
  if (shots::LayoutForDialect(in.kill_format) == nullptr) return index;
  const shots::AssessmentRow* map =
      shots::AssessmentFor(in.game_build, in.kill_format);
  index.assessed = map != nullptr;

  const std::size_t lines = in.kill_lines.size();
  const std::size_t threads = ReadThreads(lines);
  std::vector<Part> parts(threads);
  // Ceiling division: 10000 lines on 3 threads give step 3334 and ranges [0,3334), [3334,6668),
  // [6668,10000). The min clamps keep each range inside the lines.
  const std::size_t step = (lines + threads - 1) / threads;
  shots::RunParts(threads, [&](std::size_t t) {
    ReadRange(in, map, std::min(lines, t * step),
              std::min(lines, (t + 1) * step), stop, parts[t]);
  });
  // If any part stopped, the whole build is abandoned.
  for (const Part& p : parts)
    if (p.stopped) return std::nullopt;

  // Merge: global pair ids in order of first appearance, shots appended part
  // after part so that each shooter's stay in log order.
  std::unordered_map<std::string, std::uint32_t> pair_ids;
  std::string key;
  for (Part& p : parts) {
    // remap[local] becomes the global id of this part's local pair, whether the pair is new or was
    // met in an earlier part.
    std::vector<std::uint32_t> remap(p.pairs.size());
    for (std::size_t local = 0; local < p.pairs.size(); ++local) {
      PairDraft& d = p.pairs[local];
      key = d.weapon + '\n' + d.ap_key;
      auto [it, added] = pair_ids.try_emplace(
          key, static_cast<std::uint32_t>(index.pairs.size()));
      if (added) {
        PairFacts f;
        f.weapon = std::move(d.weapon);
        f.ap_key = std::move(d.ap_key);
        f.unchecked = d.unchecked;
        index.pairs.push_back(std::move(f));
      }
      remap[local] = it->second;
    }
    for (std::string_view nick : p.shooter_order) {
      std::vector<Shot>& mine = p.by_shooter[nick];
      // Local ids are rewritten to global ones before the shots leave the part.
      for (Shot& s : mine) s.pair = remap[s.pair];
      std::vector<Shot>& all = index.by_shooter[nick];
      // A shooter's first part moves its list and later parts append. Because parts cover the
      // lines in order, each list stays in log order.
      if (all.empty()) {
        all = std::move(mine);
      } else {
        all.insert(all.end(), mine.begin(), mine.end());
      }
    }
  }

  // Limits, exactly as the row assessment reads them.
  shots::LimitCache limits(table, "");
  for (PairFacts& f : index.pairs) {
    // With no assessment map, or for an unchecked pair, the limits stay nullopt and
    // unknown_ammunition stays false.
    if (!map || f.unchecked) continue;
    const shots::PairLimits& l = limits.Get(f.weapon, f.ap_key);
    f.unknown_ammunition = l.hit_power_empty;
    // When the table has no HitPower entry or no maximum for the pair, both limits stay nullopt.
    if (l.hit_power_empty || !l.hit_power_max) continue;
    f.hit_power_limit = l.hit_power_max;
    f.hit_impulse_limit = l.hit_impulse_max;
  }

  // Each pair's grid spans the values of every player, so that a player and
  // the background share their bins.
  std::vector<double> max_power(index.pairs.size(), 0);
  // The maxima start at 0. Negative values never raise them, and NaN values are ignored because
  // comparisons with NaN are false.
  std::vector<double> max_impulse(index.pairs.size(), 0);
  bool label_known = false;
  for (const auto& [nick, shots] : index.by_shooter) {
    for (const Shot& s : shots) {
      if (s.hit_power > max_power[s.pair]) max_power[s.pair] = s.hit_power;
      if (s.hit_impulse > max_impulse[s.pair])
        max_impulse[s.pair] = s.hit_impulse;
    }
    // The distance label comes from the first shot of whichever shooter the map yields first with
    // a non-empty impulse cell. No later shooter is consulted.
    if (!label_known && !shots.empty()) {
      const std::string_view cell =
          ExtractHitImpulse(in.kill_lines[shots.front().line]);
      if (!cell.empty()) {
        index.impulse_is_distance =
            cell.starts_with("DIST") || cell.starts_with("DST");
        label_known = true;
      }
    }
  }
  for (std::size_t p = 0; p < index.pairs.size(); ++p) {
    PairFacts& f = index.pairs[p];
    // Each grid is made from the pair's limit and the largest value any player reached.
    f.hit_power_bins = BinGrid::Make(f.hit_power_limit, max_power[p]);
    f.hit_impulse_bins = BinGrid::Make(f.hit_impulse_limit, max_impulse[p]);
    f.hit_power_all.assign(f.hit_power_bins.count(), 0);
    f.hit_impulse_all.assign(f.hit_impulse_bins.count(), 0);
  }
  // This second pass counts every player's shots into the pair's grids, giving the distribution
  // over all players.
  for (const auto& [nick, shots] : index.by_shooter) {
    for (const Shot& s : shots) {
      PairFacts& f = index.pairs[s.pair];
      Count(f.hit_power_all, f.hit_power_bins, s.hit_power);
      Count(f.hit_impulse_all, f.hit_impulse_bins, s.hit_impulse);
    }
  }
  return index;
}

}  // namespace vigilog::charts
