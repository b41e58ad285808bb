// Dossier and list-mark costs on the benchmark log (VIGILOG_BENCH_LOG, made
// by bench/make_log.sh): building the dossier index once per load, one
// dossier through the index (the click on a player), the same dossier by a
// walk of every store, and drawing one list entry against a SuspectMarks
// list of a big log.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>

#include "log/grammar.h"
#include "bench_log.h"
#include "players/dossier.h"
#include "players/list_marks.h"
#include "players/player_index.h"

namespace vigilog {
namespace {

struct Loaded {
  ParsedLog log;
  std::unique_ptr<PlayerIndex> index;
  std::string
      busiest;  // the nick with the most session lines: the dearest dossier
  MarkList marks;
};

const Loaded& Bench() {
  static const Loaded* loaded = [] {
    auto* l = new Loaded{LoadBenchLog(), nullptr, {}, {}};
    l->index = std::make_unique<PlayerIndex>(l->log);
    std::unordered_map<std::string_view, std::size_t> sessions;
    for (std::string_view line : l->log.session_lines)
      ++sessions[SessionNick(line)];
    std::size_t most = 0;
    for (const auto& [nick, n] : sessions) {
      if (!nick.empty() && n > most) {
        most = n;
        l->busiest = std::string(nick);
      }
    }
    // A SuspectMarks list as a scan of a big log leaves it: a mark for every
    // 16th kill line, its killer by name.
    for (std::size_t i = 0; i < l->log.kill_lines.size(); i += 16) {
      std::string_view line = l->log.kill_lines[i];
      std::size_t by = line.find(" killed by ");
      std::size_t from =
          by == std::string_view::npos ? by : line.find(" from ", by + 11);
      if (from == std::string_view::npos) continue;
      l->marks.push_back((i % 32 ? "hims=" : "killer=") +
                         std::string(line.substr(by + 11, from - by - 11)));
    }
    std::cerr << "log: " << l->log.kill_lines.size() << " kill lines, "
              << l->log.session_lines.size() << " session lines, "
              << l->log.special_kill_lines.size() << " special lines, "
              << l->log.player_names.size() << " players; dossier of "
              << l->busiest << " (" << most << " session lines); "
              << l->marks.size() << " marks\n";
    return l;
  }();
  return *loaded;
}

void BM_PlayerIndexBuild(benchmark::State& state) {
  const Loaded& b = Bench();
  for (auto _ : state) {
    PlayerIndex index(b.log);
    benchmark::DoNotOptimize(&index);
  }
}
BENCHMARK(BM_PlayerIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DossierWithIndex(benchmark::State& state) {
  const Loaded& b = Bench();
  for (auto _ : state) {
    PlayerDossier d = BuildDossier(b.log, *b.index, b.busiest);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_DossierWithIndex)->Unit(benchmark::kMillisecond);

void BM_DossierByWalk(benchmark::State& state) {
  const Loaded& b = Bench();
  for (auto _ : state) {
    PlayerDossier d = BuildDossier(b.log, b.busiest);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_DossierByWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListEntryMarksCounts(benchmark::State& state) {
  const Loaded& b = Bench();
  SuspectMarkCounts counts(b.marks);
  ListMarkSwitches sw{.hlhit = true, .hlhim = true, .maxhim = 2};
  for (auto _ : state) {
    ListEntryLook look =
        ListEntryMarks(b.busiest, 5, kAllPlayers, false, counts, sw);
    benchmark::DoNotOptimize(look);
  }
}
BENCHMARK(BM_ListEntryMarksCounts);

void BM_ListEntryMarksWalk(benchmark::State& state) {
  const Loaded& b = Bench();
  ListMarkSwitches sw{.hlhit = true, .hlhim = true, .maxhim = 2};
  for (auto _ : state) {
    ListEntryLook look =
        ListEntryMarksByWalk(b.busiest, 5, kAllPlayers, false, b.marks, sw);
    benchmark::DoNotOptimize(look);
  }
}
BENCHMARK(BM_ListEntryMarksWalk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vigilog

BENCHMARK_MAIN();
