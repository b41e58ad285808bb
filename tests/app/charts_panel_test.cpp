// The "Графики" panel in the main window: it follows the shots table's
// player once the load's index is ready, and a click on an over-limit bin
// selects exactly the shots the table colours as over the limit.
#include <QDockWidget>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <set>

#include "app/chart_view.h"
#include "app/charts_panel.h"
#include "app/frag_grid_view.h"
#include "app/frag_table_model.h"
#include "app/main_window.h"
#include "app/shots_page.h"
#include "shots/frag_layout.h"
#include "app_test_support.h"
#include "page_fixture.h"

namespace vigilog::app {
namespace {

using testing::ReadBytes;
using testing::ScratchConfig;
using testing::WriteLog;

// Clear Sky, dialect 3: Wolf shoots the АК-74 with 0.80 ammunition, whose
// shipped HitPower limit is 0.51912; two of his five shots are above it.
std::vector<std::string> Log() {
  auto kill = [](const char* victim, const char* killer, const char* hit,
                 const char* him) {
    return std::string(victim) + " killed by " + killer +
           " from mp_wpn_ak74 HT=1 BT=1 HIT=" + hit + " AP=0.80 HIM=" + him;
  };
  return {"'xrCore' build 3795",
          kill("Raven", "Wolf", "0.40", "100.00"),
          kill("Raven", "Wolf", "0.60", "100.00"),
          kill("Wolf", "Raven", "0.45", "90.00"),
          kill("Raven", "Wolf", "0.51912", "100.00"),
          kill("Raven", "Wolf", "0.90", "150.00"),
          kill("Raven", "Wolf", "0.30", "80.00")};
}

class ChartsPanelTest : public QObject {
  Q_OBJECT
 private slots:
  void FollowsThePlayerAndSelectsABinsShots() {
    ScratchConfig config;
    config.WriteOptions("[options]\r\nhlhit=1\r\n");
    const QString log = config.File("server.log");
    WriteLog(log, Log());
    MainWindow w(config.fs());
    ChartsPanel* panel = w.charts_panel();
    QDockWidget* dock = w.charts_dock();
    QVERIFY(!dock->isVisible());
    QVERIFY(w.shots_page()->tool_bar()->actions().contains(
        dock->toggleViewAction()));
    QSignalSpy ready(panel, &ChartsPanel::indexReady);
    QSignalSpy finished(&w, &MainWindow::loadFinished);
    w.show();
    w.LoadNewLog(log);
    QTRY_VERIFY(!finished.isEmpty());
    QTRY_COMPARE(ready.size(), 1);

    dock->toggleViewAction()->trigger();
    QVERIFY(dock->isVisible());
    QVERIFY(panel->shown() == nullptr);  // the all-players entry: no charts

    ShotsPage* shots = w.shots_page();
    const QList<QListWidgetItem*> wolf =
        shots->list_name()->findItems("Wolf", Qt::MatchExactly);
    QCOMPARE(wolf.size(), 1);
    shots->SelectListNameQuietly(shots->list_name()->row(wolf[0]));
    QSignalSpy shown(panel, &ChartsPanel::chartsShown);
    shots->KillerFrags();
    QCOMPARE(shown.size(), 1);
    QVERIFY(panel->shown() != nullptr);
    QCOMPARE(panel->shown()->nick, std::string("Wolf"));
    QCOMPARE(panel->shown()->shots, std::size_t{5});
    // The time line and the two histograms of the one pair.
    QCOMPARE(panel->views().size(), std::size_t{3});

    // Every over-limit bin with shots, clicked in turn, gathers the rows the
    // table colours red.
    const charts::PairChart& pair = panel->shown()->pairs[0];
    QCOMPARE(pair.hit_power.over, std::size_t{2});
    const FragTable& table = *shots->model()->table();
    const Options& options = w.state().options;
    std::set<int> selected;
    for (std::size_t bin = 0; bin < pair.hit_power.bins.count(); ++bin) {
      if (!pair.hit_power.bins.over(bin) || pair.hit_power.mine[bin] == 0)
        continue;
      panel->ChooseBin(1, static_cast<int>(bin));
      for (const QModelIndex& i :
           shots->grid()->selectionModel()->selectedRows())
        selected.insert(i.row());
    }
    const std::size_t hit_power = shots::LayoutForDialect(3)->hit_power_column;
    std::set<int> red;
    for (std::size_t r = 0; r < table.rows(); ++r)
      if (table.fg(r, hit_power) == options.color2)
        red.insert(static_cast<int>(r));
    QCOMPARE(selected, red);
    QCOMPARE(red, (std::set<int>{1, 3}));

    // A click on the view itself chooses its bin the same way.
    ChartView* power = panel->views()[1];
    const charts::BinGrid& bins = pair.hit_power.bins;
    for (const charts::RectItem& r : power->scene().rects) {
      if (r.bin != static_cast<int>(bins.BinOf(0.40))) continue;
      QTest::mouseClick(power, Qt::LeftButton, {},
                        QPointF(r.x + r.w / 2, r.y + r.h / 2).toPoint());
    }
    QCOMPARE(power->chosen_bin(), static_cast<int>(bins.BinOf(0.40)));
    QCOMPARE(shots->grid()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(shots->grid()->selectionModel()->selectedRows()[0].row(), 0);

    // The web page saved from the shots page carries the same charts.
    shots->run_save_dialog = [&](const SaveDialogRequest&) {
      return std::optional<SaveDialogAnswer>(
          SaveDialogAnswer{config.File("wolf.html"), 0});
    };
    shots->SaveReport();
    const QByteArray page = ReadBytes(config.File("wolf.html"));
    QCOMPARE(page.count("<img src=\"data:image/svg+xml;base64,"), 3);
    w.close();
  }
};

}  // namespace
}  // namespace vigilog::app

QTEST_MAIN(vigilog::app::ChartsPanelTest)
#include "charts_panel_test.moc"
