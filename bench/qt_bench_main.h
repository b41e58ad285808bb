// The body of main() for the benchmarks that drive the desktop program's
// widgets: a QApplication for the whole run around Google Benchmark's own
// start, run and end.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

namespace vigilog::bench {

inline int RunQtBenchmarks(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace vigilog::bench
