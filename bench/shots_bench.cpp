// Shot analysis on the benchmark log (VIGILOG_BENCH_LOG, made by
// bench/make_log.sh): the all-players FragTable with every mark on, and the
// suspicious-player scan over all shots. Tables come from
// VIGILOG_BENCH_CONFIG, else from the shipped tables beside the program.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "bench_log.h"
#include "bench_util.h"
#include "platform/paths.h"
#include "shots/build_frag_table.h"
#include "shots/check_players.h"
#include "tables/table_store.h"

namespace vigilog {
namespace {

// Holds the parsed benchmark log next to the store that hands out weapon tables for it, so every
// benchmark reads one shared load.
struct Loaded {
  ParsedLog log;
  std::unique_ptr<TableStore> tables;
};

const Loaded& Bench() {
  // Built on the first call and never freed, so the log is parsed and the store opened once for
  // all benchmarks in the run.
  static const Loaded* loaded = [] {
    const char* config = std::getenv("VIGILOG_BENCH_CONFIG");
    auto* l = new Loaded{LoadBenchLog(), nullptr};
    l->tables = std::make_unique<TableStore>(
        config ? std::filesystem::path(config) : ExecutableDir());
    std::cerr << "log: " << l->log.kill_lines.size()
              << " kill lines, KillFormat " << l->log.kill_format
              << ", GameBuild " << l->log.game_build << "\n";
    return l;
  }();
  return *loaded;
}

// CPU time of every thread of the process, in seconds: on a machine shared
// with other work the wall time says little, this says what the work cost.
double ProcessCpuSeconds() {
  // The difference of two calls around a piece of work gives that work's CPU seconds, which
  // BM_FragTableAllPlayers and BM_CheckPlayers sum and then divide by the iteration count.
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Only these three highlight switches are set; every other option keeps its default.
Options AllMarksOn() {
  Options options;
  options.hlsostav = true;
  options.hlhit = true;
  options.hlhim = true;
  return options;
}

void BM_FragTableAllPlayers(benchmark::State& state) {
  const Loaded& b = Bench();
  const Options options = AllMarksOn();
  const auto edition = EditionForBuild(b.log.game_build);
  // When EditionForBuild finds no edition for the log's build, the table stays empty and
  // BuildFragTable is handed a null table.
  std::shared_ptr<const WeaponTableFile> table;
  if (edition) table = b.tables->Get(*edition);
  std::size_t cells = 0;
  double bytes_per_cell = 0;
  double resident_per_cell = 0;
  double cpu = 0;
  for (auto _ : state) {
    // Resident size is read just before and after the build; for example, 96 MB of growth over
    // 1,000,000 cells gives 96 resident bytes per cell.
    const double before = ResidentBytes();
    const double cpu_before = ProcessCpuSeconds();
    FragTable t = BuildFragTable(b.log, kAllPlayers, FragMode::kAll, options,
                                 table.get());
    cpu += ProcessCpuSeconds() - cpu_before;
    const double after = ResidentBytes();
    cells = t.cells.size();
    // Counts the vector's capacity rather than its size, so reserved slack shows up: a capacity of
    // 1.5 times the cell count gives 1.5 times sizeof(FragCell).
    bytes_per_cell =
        static_cast<double>(t.cells.capacity() * sizeof(FragCell)) / cells;
    resident_per_cell = (after - before) / cells;
    benchmark::DoNotOptimize(t.cells.data());
    // Freeing here, with the clock paused, keeps it out of the timing and also drops the old table
    // before the next iteration's resident baseline is taken.
    state.PauseTiming();
    t = FragTable{};  // freeing a gigabyte is not part of the build
    state.ResumeTiming();
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["bytes_per_cell"] = bytes_per_cell;
  state.counters["resident_bytes_per_cell"] = resident_per_cell;
  state.counters["cpu_s_all_threads"] =
      cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FragTableAllPlayers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_FragTableOnePlayer(benchmark::State& state) {
  const Loaded& b = Bench();
  // The middle-name pick below would index an empty list, so the benchmark stops here instead.
  if (b.log.player_names.empty()) {
    state.SkipWithError("no players");
    return;
  }
  const Options options = AllMarksOn();
  const auto edition = EditionForBuild(b.log.game_build);
  std::shared_ptr<const WeaponTableFile> table;
  if (edition) table = b.tables->Get(*edition);
  // The middle entry of the name list, for example index 50 of 101 names.
  const std::string nick(b.log.player_names[b.log.player_names.size() / 2]);
  std::size_t rows = 0;
  for (auto _ : state) {
    FragTable t =
        BuildFragTable(b.log, nick, FragMode::kAll, options, table.get());
    rows = t.rows();
    benchmark::DoNotOptimize(t.cells.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_FragTableOnePlayer)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_CheckPlayers(benchmark::State& state) {
  const Loaded& b = Bench();
  const HitImpulseListSource hims{std::string(kDefaultHims)};
  // Captures the static Loaded by reference, which stays alive for the whole run.
  const TableOpener open = [&](Edition e) { return b.tables->Get(e); };
  ScanResult result;
  double cpu = 0;
  for (auto _ : state) {
    const double cpu_before = ProcessCpuSeconds();
    result = CheckPlayers(SnapshotForScan(b.log, 1), open, hims);
    cpu += ProcessCpuSeconds() - cpu_before;
    const std::size_t marks = result.marks.size();
    benchmark::DoNotOptimize(marks);
  }
  state.counters["cpu_s_all_threads"] =
      cpu / static_cast<double>(state.iterations());
  // These counters report the last iteration's result, which is the same on every pass over the
  // unchanged log.
  state.counters["examined"] = static_cast<double>(result.examined);
  state.counters["marks"] = static_cast<double>(result.marks.size());
  state.counters["skipped_shots"] = static_cast<double>(result.skipped_shots);
}
BENCHMARK(BM_CheckPlayers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace vigilog

BENCHMARK_MAIN();
