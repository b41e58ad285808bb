// Times the desktop program's open sequence on a big log: from LoadNewLog to
// the player list shown (the pass on its worker thread, the pages filled,
// one paint). Runs offscreen; the log comes from VIGILOG_BENCH_LOG (made by
// bench/make_log.sh).
//   QT_QPA_PLATFORM=offscreen VIGILOG_BENCH_LOG=bench/out/bench_1g.log
//   build/bin/app_open_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <cstdlib>

#include "app/log_loader.h"
#include "app/main_window.h"
#include "app/shots_page.h"
#include "qt_bench_main.h"

namespace {

void BM_OpenBigLog(benchmark::State& state) {
  const char* log = std::getenv("VIGILOG_BENCH_LOG");
  if (!log || !*log) {
    state.SkipWithError("set VIGILOG_BENCH_LOG to the log to open");
    return;
  }
  QTemporaryDir config;  // no options.ini: the defaults, as at a first start
  vigilog::app::MainWindow window(
      std::filesystem::path(config.path().toStdString()));
  window.show();
  QApplication::processEvents();
  // Where the time goes: the pass (worker thread) ends when the loader
  // reports its last progress; the rest is the pages taking the new store.
  QElapsedTimer clock;
  double pass_ms = 0;
  QObject::connect(window.loader(), &vigilog::app::LogLoader::progress,
                   [&](double fraction) {
                     if (fraction >= 1.0)
                       pass_ms =
                           static_cast<double>(clock.nsecsElapsed()) / 1e6;
                   });
  double total_ms = 0;
  for (auto _ : state) {
    clock.start();
    window.LoadNewLog(QString::fromLocal8Bit(log));
    window.shots_page()->list_name()->repaint();
    QApplication::processEvents();
    total_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  }
  state.counters["pass_ms"] = pass_ms;
  state.counters["pages_ms"] = total_ms - pass_ms;
  state.counters["players"] =
      static_cast<double>(window.shots_page()->list_name()->count() - 1);
  state.counters["kill_lines"] =
      static_cast<double>(window.state().log.kill_lines.size());
}
BENCHMARK(BM_OpenBigLog)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return vigilog::bench::RunQtBenchmarks(argc, argv); }
