// The charts panel: the index job, the layout of the chart views and the
// selection of a bin's shots in the shots table.
#include "app/charts_panel.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>
#include <QItemSelection>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/chart_view.h"
#include "charts/pictures.h"
#include "app/frag_grid_view.h"
#include "app/frag_table_model.h"
#include "app/job_snapshot.h"
#include "app/qt_text.h"
#include "app/shots_page.h"

namespace vigilog::app {

// A status label sits above a scroll area, and the chart views go into the scroll area's content.
// The panel starts in its "no log" state.
ChartsPanel::ChartsPanel(AppState& state, ShotsPage* shots, QWidget* parent)
    : QWidget(parent), state_(state), shots_(shots), store_(state.config_dir) {
  setObjectName("ChartsPanel");
  auto* layout = new QVBoxLayout(this);
  status_ = new QLabel(this);
  status_->setObjectName("ChartsStatus");
  status_->setWordWrap(true);
  layout->addWidget(status_);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  content_ = new QWidget(scroll);
  content_layout_ = new QVBoxLayout(content_);
  content_layout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll->setWidget(content_);
  layout->addWidget(scroll, 1);
  Clear(QStringLiteral("Лог не открыт"));
}

ChartsPanel::~ChartsPanel() = default;

// Null when the log's build maps to no edition. ShowPlayer compares this pointer with the one the
// index was built against, so a different pointer means the table changed and the index is
// rebuilt.
std::shared_ptr<const WeaponTableFile> ChartsPanel::TableOfLog() const {
  const std::optional<Edition> edition = EditionForBuild(state_.log.game_build);
  if (!edition) return nullptr;
  return store_.Get(*edition);
}

// Assigning an empty jthread asks the running job to stop and joins it before the index is
// dropped.
void ChartsPanel::OnLogCleared() {
  job_ = {};
  held_back_ = false;
  index_.reset();
  index_table_.reset();
  Clear(QStringLiteral("Лог не открыт"));
}

// A hidden panel does not index yet. The job waits for OnDossierIndexBuilt or for ShowPlayer to
// run while the panel is visible.
void ChartsPanel::OnLogLoaded() {
  index_.reset();
  job_ = {};
  held_back_ = !isVisible();
  if (!held_back_) StartIndexJob();
  ShowPlayer();
}

// Starts only a job that was held back; otherwise a job has already been started for this load.
void ChartsPanel::OnDossierIndexBuilt() {
  if (!held_back_) return;
  held_back_ = false;
  StartIndexJob();
}

// Records the load's generation and table before asking for the snapshot. The callback may run
// later and drops itself if either has changed meanwhile, or if a job is already running.
void ChartsPanel::StartIndexJob() {
  job_ = {};  // an older job stops first
  job_generation_ = state_.generation;
  index_table_ = TableOfLog();
  WithJobSnapshot(state_, this, [this, generation = state_.generation,
                                 table = index_table_](std::shared_ptr<const ParsedLog> snapshot) {
    // A later load, or a table edited meanwhile, has started its own.
    if (generation != state_.generation || table != index_table_ || job_.joinable()) return;
    // The job makes its own copy of the kill lines, on its thread, from the
    // snapshot the load's other jobs share, and keeps the buffer and the
    // table alive; it hands its index over on the interface's thread.
    job_ = std::jthread([this, generation, snapshot = std::move(snapshot),
                         table](std::stop_token stop) mutable {
      // The kill lines are copied out first and the shared snapshot is released at once, so the
      // build does not keep it alive.
      charts::ShotIndexInput input = charts::SnapshotForCharts(*snapshot);
      snapshot.reset();
      std::optional<charts::ShotIndex> built =
          charts::BuildShotIndex(std::move(input), table.get(), stop);
      // Without an index nothing is handed over, and the panel keeps showing that it is computing.
      if (!built) return;
      auto index = std::make_shared<const charts::ShotIndex>(std::move(*built));
      // The index is adopted on the interface's thread. The generation is checked again there,
      // because a new load may have started while the job ran.
      QMetaObject::invokeMethod(
          this,
          [this, generation, index] {
            if (generation != state_.generation) return;  // an older load's
            index_ = index;
            emit indexReady();
            ShowPlayer();
          },
          Qt::QueuedConnection);
    });
  });
}

void ChartsPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowPlayer();
}

// Views are hidden at once and deleted later. Inner layout items are deleted without their
// widgets, because those are the views just handled.
void ChartsPanel::Clear(const QString& message) {
  for (ChartView* v : views_) {
    v->hide();
    v->deleteLater();
  }
  views_.clear();
  view_sources_.clear();
  while (QLayoutItem* item = content_layout_->takeAt(0)) {
    if (item->widget()) {
      item->widget()->hide();
      item->widget()->deleteLater();
    }
    if (item->layout()) {
      while (QLayoutItem* inner = item->layout()->takeAt(0)) delete inner;
    }
    delete item;
  }
  shown_.reset();
  status_->setText(message);
}

// Works only while visible, falling through the states in order: no log, no player chosen, index
// not ready, table changed, already shown, then build the charts.
void ChartsPanel::ShowPlayer() {
  if (!isVisible()) return;
  if (state_.log.kill_lines.empty() && !index_) {
    Clear(QStringLiteral("Лог не открыт"));
    return;
  }
  const std::string& nick = state_.frag_table_nick;
  if (nick.empty() || nick == kAllPlayers) {
    Clear(QStringLiteral("Выберите игрока в списке: здесь появятся "
                         "распределения его выстрелов."));
    return;
  }
  if (!index_) {
    // A held-back job starts here once the panel is in view.
    if (held_back_) OnDossierIndexBuilt();  // in view now: wanted now
    Clear(QStringLiteral("Распределения считаются…"));
    return;
  }
  // A table edited since the index was built: its limits count from now on.
  if (TableOfLog() != index_table_) {
    index_.reset();
    StartIndexJob();
    Clear(QStringLiteral("Распределения считаются…"));
    return;
  }
  // The same player is not redrawn. Clear resets `shown_`, so a new load or index always redraws.
  if (shown_ && shown_->nick == nick) return;

  charts::PlayerCharts player =
      charts::ChartsForPlayer(*index_, nick, state_.options);
  Clear(QString());
  if (player.pairs.empty()) {
    status_->setText(Qs(nick) + QStringLiteral(": нет выстрелов"));
    return;
  }
  status_->setText(
      QStringLiteral("%1: %2 выстр., оружие и патроны: %3. Столбец — по "
                     "щелчку его выстрелы выделяются в таблице.")
          .arg(Qs(nick))
          .arg(player.shots)
          .arg(player.pairs.size()));
  const charts::ChartColours colours{state_.options.color2,
                                     state_.options.color3};
  auto* time_line = new ChartView(charts::TimeLineScene(player, colours),
                                  content_);
  content_layout_->addWidget(time_line);
  views_.push_back(time_line);
  // Each weapon-and-ammo pair gets one row of up to two histograms, and empty distributions are
  // skipped. The time line sits at index 0 in `views_`, so `view_sources_` runs one behind.
  for (std::size_t p = 0; p < player.pairs.size(); ++p) {
    auto* row = new QHBoxLayout;
    for (charts::Measure m :
         {charts::Measure::kHitPower, charts::Measure::kHitImpulse}) {
      const charts::PairChart& pair = player.pairs[p];
      const charts::Distribution& d = m == charts::Measure::kHitPower
                                          ? pair.hit_power
                                          : pair.hit_impulse;
      if (d.values == 0) continue;
      auto* view = new ChartView(
          charts::HistogramScene(pair, m, player.impulse_is_distance, colours),
          content_);
      // The view's position in `views_` is captured for ChooseBin. A pair showing only its impulse
      // chart still gets the next index.
      const std::size_t index = views_.size();
      connect(view, &ChartView::binClicked, this,
              [this, index](int bin) { ChooseBin(index, bin); });
      row->addWidget(view);
      views_.push_back(view);
      view_sources_.push_back({p, m});
    }
    row->addStretch(1);
    content_layout_->addLayout(row);
  }
  shown_ = std::move(player);
  emit chartsShown();
}

// Builds the charts for any nick anew, without touching the shown views. It is empty until an
// index exists.
std::vector<std::string> ChartsPanel::PictureAddresses(
    const std::string& nick) const {
  if (!index_) return {};
  return charts::PictureDataAddresses(
      charts::ChartsForPlayer(*index_, nick, state_.options),
      {state_.options.color2, state_.options.color3});
}

// View 0 is the time line, which has no bins. Other views lose their chosen bin, so only one bin
// is outlined at a time.
void ChartsPanel::ChooseBin(std::size_t view, int bin) {
  if (!shown_ || view == 0 || view >= views_.size() || bin < 0) return;
  for (std::size_t v = 1; v < views_.size(); ++v)
    if (v != view) views_[v]->SetChosenBin(-1);
  views_[view]->SetChosenBin(bin);
  const ViewSource& source = view_sources_[view - 1];
  const charts::PairChart& pair = shown_->pairs[source.pair];
  const charts::Distribution& d = source.measure == charts::Measure::kHitPower
                                      ? pair.hit_power
                                      : pair.hit_impulse;
  if (static_cast<std::size_t>(bin) >= d.lines.size()) return;
  const std::shared_ptr<const FragTable>& table = shots_->model()->table();
  // Only the table of the charts' player holds the bin's shots.
  if (!table || table->nick != shown_->nick) return;
  const std::vector<std::size_t> rows = charts::TableRowsOfLines(
      *table, index_->input.kill_lines, d.lines[static_cast<std::size_t>(bin)]);
  QItemSelection selection;
  const int last_column = shots_->model()->columnCount() - 1;
  // Runs of consecutive rows become one range each. Rows 3, 4, 5 and 9 give the ranges 3–5 and 9.
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    selection.select(shots_->model()->index(static_cast<int>(rows[i]), 0),
                     shots_->model()->index(static_cast<int>(rows[j]),
                                            last_column));
    i = j + 1;
  }
  FragGridView* grid = shots_->grid();
  grid->selectionModel()->select(selection,
                                 QItemSelectionModel::ClearAndSelect);
  // The first row becomes current without changing the selection and is scrolled into view.
  if (!rows.empty()) {
    const QModelIndex first = shots_->model()->index(static_cast<int>(rows[0]), 0);
    grid->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    grid->scrollTo(first);
  }
}

ChartsPanel* AddChartsDock(QMainWindow* window, AppState& state,
                           ShotsPage* shots, QDockWidget** dock) {
  // A window of its own by default: the charts want width the pages do not
  // have, and the shots table stays in view beside them for the bin clicks.
  // The user may dock it to a side of the main window.
  auto* d = new QDockWidget(QStringLiteral("Графики"), window);
  d->setObjectName("ChartsDock");
  auto* panel = new ChartsPanel(state, shots, d);
  d->setWidget(panel);
  window->addDockWidget(Qt::RightDockWidgetArea, d);
  // The dock starts floating, sized 1120 by 760, and hidden until its toggle action is used.
  d->setFloating(true);
  d->resize(1120, 760);
  d->hide();
  QAction* toggle = d->toggleViewAction();
  toggle->setObjectName("ChartsAction");
  toggle->setToolTip(QStringLiteral(
      "Графики: распределения выстрелов игрока по оружию и патронам"));
  shots->tool_bar()->addAction(toggle);
  // A newly built shots table redraws the charts, and the chart pictures for a nick are served
  // from this panel.
  QObject::connect(shots, &ShotsPage::fragTableBuilt, panel,
                   &ChartsPanel::ShowPlayer);
  shots->chart_images = [panel](const std::string& nick) {
    return panel->PictureAddresses(nick);
  };
  *dock = d;
  return panel;
}

}  // namespace vigilog::app
