// Times the content pages on a big log: the log view ready after the loading
// pass and scrolled to the end, a find through the whole buffer, and the
// all-players FragTable shown (with the memory it adds). Runs offscreen; the
// log comes from VIGILOG_BENCH_LOG (made by bench/make_log.sh).
//   QT_QPA_PLATFORM=offscreen VIGILOG_BENCH_LOG=bench/out/bench_1g.log build/bin/app_pages_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/log_page.h"
#include "app/log_view.h"
#include "app/shots_page.h"
#include "bench_util.h"
#include "log/open_file_log.h"
#include "qt_bench_main.h"

namespace {

using vigilog::ResidentBytes;
using vigilog::app::AppState;

// The big log, loaded once for every benchmark of the run.
AppState* BigLog() {
  static AppState* state = [] () -> AppState* {
    const char* path = std::getenv("VIGILOG_BENCH_LOG");
    if (!path || !*path) return nullptr;
    auto* s = new AppState;
    vigilog::LoadRequest request;
    request.path = path;
    request.edition = vigilog::EditionSettings{false, false, true, false};
    vigilog::LoadResult result = vigilog::OpenFileLog(request);
    if (result.status != vigilog::LoadStatus::kOk) return nullptr;
    vigilog::app::AdoptLoad(*s, std::move(result));  // generation 1
    return s;
  }();
  return state;
}

void BM_LogViewReadyAndEnd(benchmark::State& st) {
  AppState* state = BigLog();
  if (!state) return st.SkipWithError("set VIGILOG_BENCH_LOG to the log to open");
  vigilog::app::LogPage page(*state);
  page.resize(800, 500);
  page.show();
  for (auto _ : st) {
    page.OnLogCleared();
    page.OnLogLoaded();
    page.view()->viewport()->repaint();  // the first lines drawn: ready
    page.view()->setFocus();
    QTest::keyClick(page.view(), Qt::Key_End, Qt::ControlModifier);
    page.view()->viewport()->repaint();  // the last lines drawn
  }
  st.counters["lines"] = static_cast<double>(state->log.buffer->LineCount());
}

void BM_FindThroughTheWholeLog(benchmark::State& st) {
  AppState* state = BigLog();
  if (!state) return st.SkipWithError("set VIGILOG_BENCH_LOG to the log to open");
  // The view alone: the page would show its "not found" box.
  vigilog::app::LogView view;
  view.SetText(state->log.buffer);
  const bool match_case = st.range(0) != 0;
  for (auto _ : st) {
    view.Select({0, 0}, {0, 0});
    QSignalSpy done(&view, &vigilog::app::LogView::findFinished);
    // A text the log does not hold: the search reads every byte.
    view.FindNext(QStringLiteral("ЭтогоНетВЛоге"), {match_case, false, true});
    done.wait(600000);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) *
                       static_cast<int64_t>(state->log.buffer->utf8.size()));
}
BENCHMARK(BM_FindThroughTheWholeLog)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AllPlayersTableShown(benchmark::State& st) {
  AppState* state = BigLog();
  if (!state) return st.SkipWithError("set VIGILOG_BENCH_LOG to the log to open");
  vigilog::app::ShotsPage page(*state);
  page.resize(800, 500);
  page.show();
  page.OnLogCleared();
  page.OnLogLoaded();
  double extra = 0;
  for (auto _ : st) {
    const double before = ResidentBytes();
    page.list_name()->setCurrentRow(0);
    page.AllFrags();
    page.repaint();
    extra = ResidentBytes() - before;
  }
  st.counters["extra_MiB"] = extra / (1 << 20);
}

}  // namespace

BENCHMARK(BM_LogViewReadyAndEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AllPlayersTableShown)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return vigilog::bench::RunQtBenchmarks(argc, argv); }
