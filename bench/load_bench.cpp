// The loading pass on the benchmark log (VIGILOG_BENCH_LOG, made by
// bench/make_log.sh): reading and decoding alone, then the whole pass on one
// thread and on two, so that a slow pass shows which part is slow.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "log/decode.h"
#include "log/open_file_log.h"

namespace vigilog {
namespace {

const char* BenchLog() {
  const char* path = std::getenv("VIGILOG_BENCH_LOG");
  if (path == nullptr) {
    std::cerr << "set VIGILOG_BENCH_LOG to the benchmark log (bench/make_log.sh)\n";
    std::exit(2);
  }
  return path;
}

void BM_ReadLogFile(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    TextBytes utf8;
    std::string error;
    if (!ReadLogFile(BenchLog(), utf8, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    bytes = utf8.size();
    benchmark::DoNotOptimize(utf8.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ReadLogFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OpenFileLog(benchmark::State& state) {
  LoadRequest request;
  request.path = BenchLog();
  request.edition.showgame = false;
  request.edition.defcs = true;
  request.threads = static_cast<int>(state.range(0));
  std::size_t lines = 0, players = 0;
  for (auto _ : state) {
    const LoadResult result = OpenFileLog(request);
    if (result.status != LoadStatus::kOk) {
      state.SkipWithError(result.message.c_str());
      return;
    }
    lines = result.log.buffer->LineCount();
    players = result.log.player_names.size();
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["players"] = static_cast<double>(players);
  state.SetItemsProcessed(static_cast<std::int64_t>(lines) * state.iterations());
}
BENCHMARK(BM_OpenFileLog)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace vigilog

BENCHMARK_MAIN();
