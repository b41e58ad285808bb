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
#include "shots/limit_cache.h"
#include "shots/parallel.h"
#include "shots/shot_patterns.h"
#include "shots/shot_rules.h"
#include "text/decimal.h"
#include "text/strings.h"

namespace vigilog {
namespace {

constexpr std::size_t kStopCheckLines = 256;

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

// value > limit for a limit that is not empty after its reduction; nullopt
// when either is no number.
std::optional<bool> Exceeds(std::string_view value,
                            const std::optional<double>& limit) {
  const std::optional<double> v = ParseDecimal(value);
  if (!v || !limit) return std::nullopt;
  return *v > *limit;
}

Verdict JudgeLimits(const shots::PairLimits& limits, std::string_view hit_power,
                    std::string_view hit_impulse) {
  if (!limits.hit_power_empty) {
    const std::optional<bool> over = Exceeds(hit_power, limits.hit_power_max);
    if (!over) return Verdict::kUnreadable;
    if (*over) return Verdict::kSuspicious;
  }
  if (!limits.hit_impulse_empty) {
    const std::optional<bool> over =
        Exceeds(hit_impulse, limits.hit_impulse_max);
    if (!over) return Verdict::kUnreadable;
    if (*over) return Verdict::kSuspicious;
  }
  return Verdict::kFine;
}

const LineViews& KillLinesOf(const CheckPlayersInput& input) {
  return input.source ? input.source->kill_lines : input.kill_lines;
}

// One worker's share of the lines: its marks in line order, its counts and
// its own view of the hit-impulse list and of the table.
// Each worker updates its own on every line: on cache lines of its own.
struct alignas(64) Worker {
  Worker(const WeaponTableFile* table, const HitImpulseListSource& hims)
      : limits(table, "0"),
        hims(hims),
        list_version(hims.Version()),
        list(hims.Current()) {}

  shots::LimitCache limits;
  const HitImpulseListSource& hims;
  std::uint64_t list_version;
  std::shared_ptr<const std::string> list;
  MarkList marks;
  std::vector<std::size_t> mark_lines;  // the kill line of each mark
  std::size_t examined = 0;
  std::size_t skipped = 0;
  bool stopped = false;

  void Examine(std::string_view line, int kill_format) {
    const std::string_view hit_power = ScanHitPowerValue(line);
    const std::string_view ap = ScanArmourPiercingValue(line);
    std::string_view weapon = ScanWeapon(line);
    const std::string_view hit_impulse = ScanHitImpulseValue(line);
    const std::string_view killer = ScanKiller(line, kill_format);

    weapon = shots::StripLevelPrefix(weapon);
    if (Contains(weapon, "[") && Contains(weapon, "]"))
      weapon = weapon.substr(1, weapon.size() - 2);
    if (weapon == "mp_actor" || Contains(weapon, "grenade") ||
        Contains(weapon, "missile") || Contains(weapon, "rpg7") ||
        Contains(weapon, "explosive") || weapon == killer)
      return;

    // The list of the moment: the interface may publish a new one at any time.
    if (const std::uint64_t version = hims.Version(); version != list_version) {
      list_version = version;
      list = hims.Current();
    }
    if (shots::InHitImpulseList(*list, hit_impulse) &&
        !Contains(weapon, "knife") && !Contains(weapon, "gauss"))
      marks.Add("hims=", killer);

    switch (JudgeLimits(limits.Get(weapon, ap), hit_power, hit_impulse)) {
      case Verdict::kFine:
        break;
      case Verdict::kUnreadable:
        ++skipped;
        break;
      case Verdict::kSuspicious:
        marks.Add("killer=", killer);
        marks.Add("killed=", ScanVictim(line));
        break;
    }
  }

  void Run(const CheckPlayersInput& input, std::size_t begin, std::size_t end,
           const std::stop_token& stop) {
    const LineViews& lines = KillLinesOf(input);
    for (std::size_t i = begin; i < end; ++i) {
      if ((i - begin) % kStopCheckLines == 0 && stop.stop_requested()) {
        stopped = true;
        return;
      }
      Examine(lines[i], input.kill_format);
      mark_lines.resize(marks.size(), i);
      ++examined;
    }
  }
};

// Lines per worker below which a block is not split.
constexpr std::size_t kMinLinesPerWorker = 4096;

// A scan of a modded server marks every shot: millions of marks. Grown by
// doubling, the lists would be copied again and again into fresh memory, and
// held twice for a moment at each step. After each batch, room for the whole
// log at the rate seen so far (untouched room costs address space only), and
// at least half as much again, so that the growth stays geometric.
void ReserveAtTheRateSoFar(ScanResult& r, std::size_t done, std::size_t total) {
  if (done == 0 || done >= total || r.marks.empty()) return;
  const double scale =
      1.1 * static_cast<double>(total) / static_cast<double>(done);
  const auto marks = static_cast<std::size_t>(
      static_cast<double>(r.marks.size()) * scale);
  if (marks <= r.marks.capacity()) return;
  const std::size_t room = std::max(marks, r.marks.capacity() / 2 * 3);
  const auto bytes = static_cast<std::size_t>(
      static_cast<double>(r.marks.text_bytes()) * scale);
  r.marks.reserve(room,
                  std::max(bytes, r.marks.text_capacity() / 2 * 3));
  r.mark_lines.reserve(room);
}

ScanResult Run(const CheckPlayersInput& input, const Start& start,
               const HitImpulseListSource& hims, std::stop_token stop,
               const ScanBatchCallback& on_batch) {
  ScanResult result;
  result.generation = input.generation;
  result.status = start.status;
  result.error = start.error;
  if (start.status != ScanStatus::kCompleted) return result;

  const std::size_t total = KillLinesOf(input).size();
  const std::size_t batch_lines = std::max<std::size_t>(1, input.batch_lines);
  const std::size_t hardware =
      std::max(1u, std::thread::hardware_concurrency());
  std::vector<Worker> workers;
  for (std::size_t w = 0; w < std::min<std::size_t>(hardware, 4); ++w)
    workers.emplace_back(start.table.get(), hims);

  // Each block of a batch is split among the workers; their marks join in
  // line order, so the result is the one a single pass gives.
  for (std::size_t begin = 0;
       begin < total && result.status == ScanStatus::kCompleted;
       begin += batch_lines) {
    const std::size_t end = std::min(total, begin + batch_lines);
    const std::size_t parts = std::clamp<std::size_t>(
        (end - begin) / kMinLinesPerWorker, 1, workers.size());
    const std::size_t step = (end - begin + parts - 1) / parts;
    shots::RunParts(parts, [&](std::size_t p) {
      workers[p].Run(input, std::min(end, begin + p * step),
                     std::min(end, begin + (p + 1) * step), stop);
    });
    const std::size_t first_new = result.marks.size();
    for (std::size_t p = 0; p < parts; ++p) {
      Worker& w = workers[p];
      result.marks.Append(w.marks);
      w.marks.clear();
      result.mark_lines.insert(result.mark_lines.end(), w.mark_lines.begin(),
                               w.mark_lines.end());
      w.mark_lines.clear();
      result.examined += w.examined;
      result.skipped_shots += w.skipped;
      w.examined = w.skipped = 0;
      if (w.stopped) result.status = ScanStatus::kStopped;
    }
    ReserveAtTheRateSoFar(result, end, total);
    if (on_batch) {
      ScanBatch batch{input.generation, result.marks.Tail(first_new),
                      result.examined, total};
      on_batch(std::move(batch));
    }
  }
  return result;
}

}  // namespace

CheckPlayersInput SnapshotForScan(const ParsedLog& log,
                                  std::uint64_t generation) {
  CheckPlayersInput input;
  input.generation = generation;
  input.buffer = log.buffer;
  input.kill_lines = log.kill_lines;
  input.kill_format = log.kill_format;
  input.game_build = log.game_build;
  return input;
}

ScanResult CheckPlayers(const CheckPlayersInput& input,
                        const TableOpener& open_table,
                        const HitImpulseListSource& hims, std::stop_token stop,
                        const ScanBatchCallback& on_batch) {
  return Run(input, OpenTable(input, open_table), hims, std::move(stop),
             on_batch);
}

namespace {

// The input of a scan of a job snapshot: its own views are read, uncopied.
CheckPlayersInput InputOf(std::shared_ptr<const ParsedLog> log,
                          std::uint64_t generation) {
  CheckPlayersInput input;
  input.generation = generation;
  input.buffer = log->buffer;
  input.kill_format = log->kill_format;
  input.game_build = log->game_build;
  input.source = std::move(log);
  return input;
}

}  // namespace

CheckPlayersJob::CheckPlayersJob(
    CheckPlayersInput input, const TableOpener& open_table,
    std::shared_ptr<const HitImpulseListSource> hims,
    ScanBatchCallback on_batch, std::function<void(ScanResult)> on_finished) {
  Start start = OpenTable(input, open_table);
  thread_ = std::jthread(
      [input = std::move(input), start = std::move(start),
       hims = std::move(hims), on_batch = std::move(on_batch),
       on_finished = std::move(on_finished)](std::stop_token stop) {
        ScanResult result;
        try {
          result = Run(input, start, *hims, stop, on_batch);
        } catch (const std::exception& e) {  // out of memory, as a rule
          result = ScanResult{};
          result.generation = input.generation;
          result.status = ScanStatus::kFailed;
          result.error = e.what();
        }
        if (on_finished) on_finished(std::move(result));
      });
}

CheckPlayersJob::CheckPlayersJob(
    std::shared_ptr<const ParsedLog> log, std::uint64_t generation,
    const TableOpener& open_table,
    std::shared_ptr<const HitImpulseListSource> hims,
    ScanBatchCallback on_batch, std::function<void(ScanResult)> on_finished)
    : CheckPlayersJob(InputOf(std::move(log), generation), open_table,
                      std::move(hims), std::move(on_batch),
                      std::move(on_finished)) {}

CheckPlayersJob::~CheckPlayersJob() =
    default;  // std::jthread: request stop, then join

}  // namespace vigilog
