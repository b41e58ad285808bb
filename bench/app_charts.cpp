// Times the "Графики" panel on the benchmark log: the charts of the player
// with the most shots shown and painted, once the load's index job is done
// (the index itself is timed by charts_bench). Runs offscreen; the log comes
// from VIGILOG_BENCH_LOG (made by bench/make_log.sh).
//   QT_QPA_PLATFORM=offscreen VIGILOG_BENCH_LOG=bench/out/bench_1g.log build/bin/app_charts_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

#include "app/app_state.h"
#include "app/charts_panel.h"
#include "app/shots_page.h"
#include "log/open_file_log.h"
#include "platform/paths.h"
#include "qt_bench_main.h"

namespace {

using vigilog::app::AppState;

void BM_TopPlayerChartsShown(benchmark::State& st) {
  const char* path = std::getenv("VIGILOG_BENCH_LOG");
  if (!path || !*path)
    return st.SkipWithError("set VIGILOG_BENCH_LOG to the log to open");
  AppState state;
  state.config_dir = vigilog::ExecutableDir();
  vigilog::LoadRequest request;
  request.path = path;
  request.edition = vigilog::EditionSettings{false, false, true, false};
  vigilog::LoadResult result = vigilog::OpenFileLog(request);
  if (result.status != vigilog::LoadStatus::kOk)
    return st.SkipWithError("the log did not load");
  vigilog::app::AdoptLoad(state, std::move(result));

  vigilog::app::ShotsPage shots(state);
  vigilog::app::ChartsPanel panel(state, &shots);
  panel.resize(1120, 760);
  panel.show();
  QSignalSpy ready(&panel, &vigilog::app::ChartsPanel::indexReady);
  panel.OnLogLoaded();
  if (!ready.wait(600000)) return st.SkipWithError("the index job did not end");

  // The busiest shooter, as the index counts them.
  std::string top;
  {
    vigilog::charts::ShotIndexInput input =
        vigilog::charts::SnapshotForCharts(state.log);
    std::size_t most = 0;
    std::unordered_map<std::string_view, std::size_t> shots_of;
    for (std::string_view line : input.kill_lines) {
      const std::string_view nick =
          vigilog::charts::ShooterOf(line, input.kill_format);
      if (!nick.empty() && ++shots_of[nick] > most) {
        most = shots_of[nick];
        top.assign(nick);
      }
    }
    st.counters["shots"] = static_cast<double>(most);
  }

  for (auto _ : st) {
    state.frag_table_nick.clear();
    panel.ShowPlayer();  // back to the message: the next one draws anew
    state.frag_table_nick = top;
    panel.ShowPlayer();
    panel.repaint();
  }
  st.counters["views"] = static_cast<double>(panel.views().size());
}

}  // namespace

BENCHMARK(BM_TopPlayerChartsShown)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return vigilog::bench::RunQtBenchmarks(argc, argv); }
