// The charts on the benchmark log (VIGILOG_BENCH_LOG, made by
// bench/make_log.sh): the shot index a load builds once in a job, and the
// charts of the player with the most shots (distributions, time line and the
// laid-out pictures) from it. Tables come from VIGILOG_BENCH_CONFIG, else from
// the shipped tables beside the program.
//   VIGILOG_BENCH_LOG=bench/out/bench_1g.log build/bin/charts_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "bench_log.h"
#include "bench_util.h"
#include "charts/pictures.h"
#include "charts/player_charts.h"
#include "charts/shot_index.h"
#include "platform/paths.h"
#include "tables/table_store.h"

namespace vigilog {
namespace {

struct Loaded {
  ParsedLog log;
  std::shared_ptr<const WeaponTableFile> table;
  std::unique_ptr<charts::ShotIndex> index;
  std::string top_shooter;
};

Loaded& Bench() {
  static Loaded* loaded = [] {
    const char* config = std::getenv("VIGILOG_BENCH_CONFIG");
    auto* l = new Loaded{LoadBenchLog(), nullptr, nullptr, {}};
    TableStore tables(config ? std::filesystem::path(config) : ExecutableDir());
    if (const auto edition = EditionForBuild(l->log.game_build))
      l->table = tables.Get(*edition);
    return l;
  }();
  return *loaded;
}

// The job a load starts: every kill line read once, every pair's bins and
// background counted.
void BM_ShotIndex(benchmark::State& st) {
  Loaded& b = Bench();
  const double before = ResidentBytes();
  for (auto _ : st) {
    std::optional<charts::ShotIndex> index =
        charts::BuildShotIndex(charts::SnapshotForCharts(b.log), b.table.get());
    b.index = std::make_unique<charts::ShotIndex>(std::move(*index));
  }
  st.counters["kill_lines"] = static_cast<double>(b.log.kill_lines.size());
  st.counters["shooters"] = static_cast<double>(b.index->by_shooter.size());
  st.counters["extra_MiB"] = (ResidentBytes() - before) / (1 << 20);
}

// What selecting the busiest player costs once the index is there.
void BM_TopPlayerCharts(benchmark::State& st) {
  Loaded& b = Bench();
  if (!b.index) return st.SkipWithError("BM_ShotIndex runs first");
  std::size_t most = 0;
  for (const auto& [nick, shots] : b.index->by_shooter) {
    if (shots.size() > most) {
      most = shots.size();
      b.top_shooter.assign(nick);
    }
  }
  Options options;
  options.hlhim = true;
  std::size_t pictures = 0;
  for (auto _ : st) {
    const charts::PlayerCharts player =
        charts::ChartsForPlayer(*b.index, b.top_shooter, options);
    pictures = charts::PlayerPictures(player, {}).size();
    benchmark::DoNotOptimize(pictures);
  }
  st.counters["shots"] = static_cast<double>(most);
  st.counters["pictures"] = static_cast<double>(pictures);
}

BENCHMARK(BM_ShotIndex)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TopPlayerCharts)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vigilog

BENCHMARK_MAIN();
