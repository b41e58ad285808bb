// The suspicious-player scan. Unlike the row assessment it judges every
// dialect of the three editions, compares a missing entry with "0" and skips
// a shot whose numbers cannot be read instead of ending there, so that a
// finished scan never hides unjudged shots.
#include "shots/check_players.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "log/extractors.h"
#include "shots/shot_patterns.h"
#include "shots/shot_rules.h"
#include "text/decimal.h"

namespace vigilog {
namespace {

constexpr std::size_t kStopCheckLines = 256;

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

struct Start {
  ScanStatus status = ScanStatus::kCompleted;
  std::string error;
  std::shared_ptr<const WeaponTableFile> table;
};

Start OpenTable(const CheckPlayersInput& input, const TableOpener& open_table) {
  Start start;
  const std::optional<Edition> edition = EditionForBuild(input.game_build);
  if (!edition) {
    start.status = ScanStatus::kNoTable;
    return start;
  }
  try {
    if (open_table) start.table = open_table(*edition);
  } catch (const std::exception& e) {
    start.status = ScanStatus::kFailed;
    start.error = e.what();
  }
  return start;
}

enum class Verdict { kFine, kSuspicious, kUnreadable };

// value > limit, for a limit that is not empty after its reduction.
std::optional<bool> Exceeds(std::string_view value, const std::string& limit) {
  const std::optional<double> v = ParseDecimal(value);
  const std::optional<double> l = EffectiveLimit(limit);
  if (!v || !l) return std::nullopt;
  return *v > *l;
}

Verdict JudgeLimits(std::string_view weapon, std::string_view ap, std::string_view hit_power,
                    std::string_view hit_impulse, const WeaponTableFile* table) {
  const std::string hit_power_limit = table ? table->HitPowerLimit(weapon, ap, "0") : "0";
  if (!shots::ReduceLimitText(hit_power_limit).empty()) {
    const std::optional<bool> over = Exceeds(hit_power, hit_power_limit);
    if (!over) return Verdict::kUnreadable;
    if (*over) return Verdict::kSuspicious;
  }
  const std::string hit_impulse_limit = table ? table->HitImpulseLimit(weapon, ap, "0") : "0";
  if (!shots::ReduceLimitText(hit_impulse_limit).empty()) {
    const std::optional<bool> over = Exceeds(hit_impulse, hit_impulse_limit);
    if (!over) return Verdict::kUnreadable;
    if (*over) return Verdict::kSuspicious;
  }
  return Verdict::kFine;
}

std::string Mark(std::string_view word, std::string_view nick) {
  std::string mark;
  mark.reserve(word.size() + nick.size());
  mark.append(word).append(nick);
  return mark;
}

ScanResult Run(const CheckPlayersInput& input, const Start& start,
               const HitImpulseListSource& hims, std::stop_token stop,
               const ScanBatchCallback& on_batch) {
  ScanResult result;
  result.generation = input.generation;
  result.status = start.status;
  result.error = start.error;
  if (start.status != ScanStatus::kCompleted) return result;

  const WeaponTableFile* table = start.table.get();
  const std::size_t total = input.kill_lines.size();
  const std::size_t batch_lines = std::max<std::size_t>(1, input.batch_lines);
  std::uint64_t list_version = hims.Version();
  std::shared_ptr<const std::string> list = hims.Current();
  std::size_t published = 0;
  auto publish = [&](std::size_t examined) {
    if (!on_batch) return;
    ScanBatch batch{input.generation,
                    {result.marks.begin() + static_cast<std::ptrdiff_t>(published), result.marks.end()},
                    examined, total};
    published = result.marks.size();
    on_batch(std::move(batch));
  };

  for (std::size_t i = 0; i < total; ++i) {
    if (i % kStopCheckLines == 0 && stop.stop_requested()) {
      result.status = ScanStatus::kStopped;
      break;
    }
    if (i > 0 && i % batch_lines == 0) publish(i);
    result.examined = i + 1;

    const std::string_view line = input.kill_lines[i];
    const std::string_view hit_power = ScanHitPowerValue(line);
    const std::string_view ap = ScanArmourPiercingValue(line);
    std::string_view weapon = ScanWeapon(line);
    const std::string_view hit_impulse = ScanHitImpulseValue(line);
    const std::string_view killer = ScanKiller(line, input.kill_format);

    weapon = shots::StripLevelPrefix(weapon);
    if (Contains(weapon, "[") && Contains(weapon, "]")) weapon = weapon.substr(1, weapon.size() - 2);
    if (weapon == "mp_actor" || Contains(weapon, "grenade") || Contains(weapon, "missile") ||
        Contains(weapon, "rpg7") || Contains(weapon, "explosive") || weapon == killer)
      continue;

    // The list of the moment: the interface may publish a new one at any time.
    if (const std::uint64_t version = hims.Version(); version != list_version) {
      list_version = version;
      list = hims.Current();
    }
    if (shots::InHitImpulseList(*list, hit_impulse) && !Contains(weapon, "knife") &&
        !Contains(weapon, "gauss"))
      result.marks.push_back(Mark("hims=", killer));

    switch (JudgeLimits(weapon, ap, hit_power, hit_impulse, table)) {
      case Verdict::kFine:
        break;
      case Verdict::kUnreadable:
        ++result.skipped_shots;
        break;
      case Verdict::kSuspicious:
        result.marks.push_back(Mark("killer=", killer));
        result.marks.push_back(Mark("killed=", ScanVictim(line)));
        break;
    }
  }
  publish(result.examined);
  return result;
}

}  // namespace

CheckPlayersInput SnapshotForScan(const ParsedLog& log, std::uint64_t generation) {
  CheckPlayersInput input;
  input.generation = generation;
  input.buffer = log.buffer;
  input.kill_lines = log.kill_lines;
  input.kill_format = log.kill_format;
  input.game_build = log.game_build;
  return input;
}

ScanResult CheckPlayers(const CheckPlayersInput& input, const TableOpener& open_table,
                        const HitImpulseListSource& hims, std::stop_token stop,
                        const ScanBatchCallback& on_batch) {
  return Run(input, OpenTable(input, open_table), hims, std::move(stop), on_batch);
}

CheckPlayersJob::CheckPlayersJob(CheckPlayersInput input, const TableOpener& open_table,
                                 std::shared_ptr<const HitImpulseListSource> hims,
                                 ScanBatchCallback on_batch,
                                 std::function<void(ScanResult)> on_finished) {
  Start start = OpenTable(input, open_table);
  thread_ = std::jthread([input = std::move(input), start = std::move(start),
                          hims = std::move(hims), on_batch = std::move(on_batch),
                          on_finished = std::move(on_finished)](std::stop_token stop) {
    ScanResult result = Run(input, start, *hims, stop, on_batch);
    if (on_finished) on_finished(std::move(result));
  });
}

CheckPlayersJob::~CheckPlayersJob() = default;  // std::jthread: request stop, then join

}  // namespace vigilog
