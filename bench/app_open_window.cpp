// The whole wait of a user who opens a big log in the desktop program: the
// real main window, shown, takes the "Открыть" command (its file dialog
// answered with the log), and the times from that command to each moment
// the user waits for are printed, with the longest stall of the interface
// thread (a 10 ms timer's largest gap) and the peak resident memory.
//   QT_QPA_PLATFORM=offscreen VIGILOG_BENCH_LOG=bench/out/bench_1g.log build/bin/app_open_window_bench
//   (or under Xvfb: xvfb-run -a env VIGILOG_BENCH_LOG=... build/bin/app_open_window_bench)
// The scan is on, as an administrator has it; VIGILOG_BENCH_NOSCAN=1 turns it
// off. Once the player list is usable the log page, then the chat page are
// opened, as a user looking at the new log does, then the shots page again.
// Linux only (getrusage).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/chat_model.h"
#include "app/chat_page.h"
#include "app/dossier_page.h"
#include "app/log_loader.h"
#include "app/log_page.h"
#include "app/log_view.h"
#include "app/main_window.h"
#include "app/row_grid_view.h"
#include "app/shots_page.h"

namespace {

double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Calls `then` once after the next paint of `widget` that happens while
// `ready` holds; the call is queued behind the paint, so it runs when the
// interface thread is free again (what the user sees and can click).
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* widget, std::function<bool()> ready, std::function<void()> then)
      : ready_(std::move(ready)), then_(std::move(then)) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !fired_ && ready_()) {
      fired_ = true;
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, then_);
    }
    return false;
  }

 private:
  std::function<bool()> ready_;
  std::function<void()> then_;
  bool fired_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* log = std::getenv("VIGILOG_BENCH_LOG");
  if (!log || !*log) {
    std::fprintf(stderr, "set VIGILOG_BENCH_LOG to the log to open\n");
    return 2;
  }
  const char* noscan = std::getenv("VIGILOG_BENCH_NOSCAN");
  QTemporaryDir config;  // no options.ini: the defaults, as at a first start
  vigilog::app::MainWindow window(std::filesystem::path(config.path().toStdString()));
  window.state().options.hlhit = !(noscan && *noscan == '1');
  window.resize(1180, 620);
  window.show();
  const QString path = QString::fromLocal8Bit(log);
  window.run_open_dialog = [path](const vigilog::app::MainWindow::OpenDialogRequest&) {
    return vigilog::app::MainWindow::OpenDialogAnswer{path, 0};
  };
  auto* shots = window.shots_page();
  auto* list = shots->list_name();

  QElapsedTimer clock;
  auto ms = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e6; };
  bool opened = false;

  // The interface thread's stalls: a 10 ms timer, and the gaps between its ticks.
  double last_tick = -1, longest_gap = 0, longest_gap_at = 0, stalled = 0;
  int long_gaps = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double now = ms();
    if (last_tick >= 0) {
      const double gap = now - last_tick;
      if (gap > longest_gap) {
        longest_gap = gap;
        longest_gap_at = now;
      }
      if (gap > 100) {
        stalled += gap;
        ++long_gaps;
      }
    }
    last_tick = now;
  });

  struct Milestone {
    const char* what;
    double at = -1;
  };
  Milestone m_pass{"loading pass ended (worker)"};
  Milestone m_list{"player list filled and painted"};
  Milestone m_scan{"scan finished (marks applied)"};
  Milestone m_index{"dossier index ready"};
  Milestone m_view{"log view has its text"};
  Milestone m_log_page{"log page shown and painted"};
  Milestone m_chat{"chat page filled and painted"};
  const bool scan_on = window.state().options.hlhit;
  auto report = [&](Milestone& m) {
    if (m.at < 0) m.at = ms();
  };
  auto all_done = [&] {
    return m_list.at >= 0 && (m_scan.at >= 0 || !scan_on) && m_index.at >= 0 && m_view.at >= 0 &&
           m_log_page.at >= 0 && m_chat.at >= 0;
  };

  QObject::connect(window.loader(), &vigilog::app::LogLoader::progress, [&](double fraction) {
    if (opened && fraction >= 1.0) report(m_pass);
  });
  QObject::connect(shots, &vigilog::app::ShotsPage::suspectMarksChanged, [&] {
    if (opened) report(m_scan);
  });
  // The background milestones, looked at every 5 ms.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!opened || window.loader()->busy()) return;
    if (window.dossier_page()->IndexReady()) report(m_index);
    if (window.log_page()->view()->HasText()) report(m_view);
    if (all_done()) app.quit();
  });

  // The pages a user opens once the list is usable: the log, then the chat.
  auto* pages = window.pages();
  PaintWatch* chat_watch = nullptr;
  PaintWatch* log_watch = nullptr;
  auto open_chat = [&] {
    chat_watch = new PaintWatch(
        window.chat_page()->grid()->viewport(),
        [&] { return window.chat_page()->model()->state() != vigilog::app::ChatModel::State::kEmpty; },
        [&] {
          report(m_chat);
          pages->setCurrentIndex(vigilog::app::MainWindow::kShotsPage);
        });
    pages->setCurrentIndex(vigilog::app::MainWindow::kChatPage);
  };
  auto open_log = [&] {
    log_watch = new PaintWatch(
        window.log_page()->view()->viewport(), [&] { return window.log_page()->view()->HasText(); },
        [&] {
          report(m_log_page);
          open_chat();
        });
    pages->setCurrentIndex(vigilog::app::MainWindow::kLogPage);
  };
  PaintWatch list_watch(
      list->viewport(), [&] { return opened && !window.loader()->busy() && list->count() > 1; },
      [&] {
        report(m_list);
        open_log();
      });

  bool load_ok = false;
  QObject::connect(&window, &vigilog::app::MainWindow::loadFinished, [&](bool ok) { load_ok = ok; });
  // The window is up and painted before the command, as for a user.
  QTimer::singleShot(500, [&] {
    clock.start();
    last_tick = -1;
    ticker.start(10);
    poll.start(5);
    opened = true;
    window.OpenCommand();  // returns after the pass; the pages then work on
    if (!load_ok) {
      std::fprintf(stderr, "the log was not loaded\n");
      app.exit(1);
    }
  });
  QTimer::singleShot(180000, [&] {
    std::fprintf(stderr, "not every milestone within 180 s\n");
    app.exit(1);
  });
  const int rc = app.exec();
  ticker.stop();

  std::printf("log: %s (%zu kill lines, %zu chat lines, %d list entries, scan %s: %zu marks)\n", log,
              window.state().log.kill_lines.size(), window.state().log.chat_lines.size(), list->count(),
              scan_on ? "on" : "off", window.state().log.suspect_marks.size());
  for (const Milestone* m : {&m_pass, &m_list, &m_view, &m_log_page, &m_chat, &m_index, &m_scan}) {
    if (m == &m_scan && !scan_on) continue;
    std::printf("%-34s %8.0f ms\n", m->what, m->at);
  }
  std::printf("%-34s %8.0f ms (at %.0f ms)\n", "longest interface-thread stall", longest_gap,
              longest_gap_at);
  std::printf("%-34s %8.0f ms in %d gaps\n", "stalls over 100 ms, total", stalled, long_gaps);
  std::printf("%-34s %8.0f MB\n", "peak RSS", PeakRssMb());
  delete chat_watch;
  delete log_watch;
  return rc;
}
