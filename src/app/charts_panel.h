// The "Графики" panel: the hit distributions of the player whose shots table
// is shown, against the weapon table's limits, with the other players as
// background, and the time line of the player's shots. The shot index behind
// it is built once per load, in a job; a click on a bin selects its shots in
// the shots table.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "charts/chart_layout.h"
#include "charts/player_charts.h"
#include "charts/shot_index.h"
#include "tables/table_store.h"

class QDockWidget;
class QLabel;
class QMainWindow;
class QVBoxLayout;

namespace vigilog::app {

class ChartView;
class ShotsPage;

class ChartsPanel : public QWidget {
  Q_OBJECT
 public:
  ChartsPanel(AppState& state, ShotsPage* shots, QWidget* parent = nullptr);
  ~ChartsPanel() override;

  // A new log is in state.log: the index job starts over (while the panel
  // is out of view, once the dossier index of the load is built: the two
  // cores go to the scan and the dossier first).
  void OnLogLoaded();
  // The dossier index of the current load is built: a job held back starts.
  void OnDossierIndexBuilt();
  // The views were emptied before a new load.
  void OnLogCleared();
  // The charts of the shots table's player (state.frag_table_nick), drawn
  // when the panel is in view.
  void ShowPlayer();

  bool index_ready() const { return index_ != nullptr; }
  const charts::PlayerCharts* shown() const {
    return shown_ ? &*shown_ : nullptr;
  }
  // The views of the shown charts: the time line first, then per pair its
  // HitPower and (when it has values) HitImpulse histograms.
  const std::vector<ChartView*>& views() const { return views_; }
  // The pictures of `nick` as image addresses for the web page; none while
  // the index is not ready.
  std::vector<std::string> PictureAddresses(const std::string& nick) const;
  // What a click on bin `bin` of view `view` does.
  void ChooseBin(std::size_t view, int bin);

 signals:
  // The index of the current load is ready (tests, the benchmark).
  void indexReady();
  // The charts of a player were drawn.
  void chartsShown();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct ViewSource {
    std::size_t pair;
    charts::Measure measure;
  };
  void StartIndexJob();
  void Clear(const QString& message);
  std::shared_ptr<const WeaponTableFile> TableOfLog() const;

  AppState& state_;
  ShotsPage* shots_;
  TableStore store_;
  QLabel* status_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* content_layout_ = nullptr;
  std::shared_ptr<const charts::ShotIndex> index_;
  std::shared_ptr<const WeaponTableFile> index_table_;  // the table it read
  std::optional<charts::PlayerCharts> shown_;
  std::vector<ChartView*> views_;
  std::vector<ViewSource> view_sources_;  // per view after the time line
  std::uint64_t job_generation_ = 0;
  // The index job of the current load waits for the dossier's.
  bool held_back_ = false;
  // Last member: stopped and joined first when the panel goes.
  std::jthread job_;
};

// The panel in a dock of `window` ("Графики"), floating and hidden at the
// start, shown and hidden by a button on the shots page's tool bar; it follows
// the shots table's player. Returns the panel; `dock` receives the dock.
ChartsPanel* AddChartsDock(QMainWindow* window, AppState& state,
                           ShotsPage* shots, QDockWidget** dock);

}  // namespace vigilog::app
