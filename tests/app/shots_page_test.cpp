// The shots page with the dossier page beside it: lists and their handlers in
// order, the dossier asked for while its index is built, the FragTable grid,
// the scan's marks, the verification bar, the save dialog, the screenshot and
// the copy menus.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "app/dossier_page.h"
#include "app/frag_grid_view.h"
#include "app/frag_table_model.h"
#include "app/player_list_delegate.h"
#include "app/shots_page.h"
#include "app/verification_bar_widget.h"
#include "app/value_label.h"
#include "output/copy_texts.h"
#include "page_fixture.h"
#include "players/dossier.h"
#include "players/identity_matches.h"
#include "players/player_index.h"
#include "shots/build_frag_table.h"
#include "shots/row_hint.h"
#include "tables/table_store.h"

using namespace vigilog;
using namespace vigilog::app;
using vigilog::app::testing::LoadInto;
using vigilog::app::testing::WriteLog;

namespace {

const std::vector<std::string> kSmallLog = {
    "'xrCore' build 3795, Aug 14 2008",
    "- (player session id : 1), (name : Raven), (hash : aaa111), (ip: 10.0.0.5), (ping: 40)",
    "- (player session id : 2), (name : Wolf_77), (hash : aaa111), (ip: 10.0.0.6), (ping: 50)",
    "- (player session id : 3), (name : Bob), (hash : bbb222), (ip: 10.0.0.7), (ping: 60)",
    "- Raven killed by Wolf_77 from mp_wpn_ak74 HT=6 BT=8 HIT=0.50 AP=0.38 HIM=55.24",
    "- Wolf_77 killed by Raven from mp_wpn_ak74 HT=6 BT=8 HIT=0.90 AP=0.38 HIM=55.24",
    "- Bob killed by Raven from mp_wpn_ak74 HT=6 BT=8 HIT=0.60 AP=0.38 HIM=55.24",
    "- Raven killed by Bob from mp_wpn_ak74 HT=6 BT=8 HIT=0.40 AP=0.38 HIM=55.24",
    "Ghost connected",
};

int RowOf(QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->text() == text) return i;
  }
  return -1;
}

// Holds the dossier page's index builds back until `open` is set. A page that
// waited for a held build would hang the test: after a long while the build
// goes on by itself, and says so.
struct BuildGate {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  std::atomic<bool> went_on_alone{false};
};

void HoldIndexBuilds(DossierPage* page, const std::shared_ptr<BuildGate>& gate) {
  page->build_index = [gate](const ParsedLog& log) {
    if (gate->opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
      gate->went_on_alone = true;
    return std::make_unique<PlayerIndex>(log);
  };
}

}  // namespace

class ShotsPageTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void LoadFillsTheListsAndCaption();
  void ListNameClickRunsItsStepsInOrder();
  void HeaderEntryEnablesOnlyAllFrags();
  void MouseClicksRunTheHandlers();
  void ListName2ClickKeepsTheListsInStep();
  void DoubleClickBuildsKillerFrags();
  void ReselectAndRebuildBuildsTheTableOnce();
  void MatchListJumpsToTheMatchedNick();
  void DossierAskedForDuringTheIndexBuildComesWhenItEnds();
  void GridShowsTheCoreTable();
  void HintOfTheRowUnderThePointer();
  void ScanMarksReachTheList();
  void ScanOverASlicedCopyMarksTheSame();
  void VerificationBarShowsTheJobsAndDropsStaleOnes();
  void SaveDialogFiltersAndWrite();
  void ScreenshotSizeAndFile();
  void CopyMenus();
  void AnotherLogForgetsThePreviousPlayer();

 private:
  // Loads the log and waits for the dossier index, as a user's first click
  // comes a moment after the list is shown.
  bool Load(const std::vector<std::string>& lines);
  // Loads the log; the dossier index is built in the background meanwhile.
  bool StartLoad(const std::vector<std::string>& lines);
  void SelectListName(const QString& nick);

  QTemporaryDir dir_;
  AppState* state_ = nullptr;
  ShotsPage* shots_ = nullptr;
  DossierPage* dossier_ = nullptr;
};

void ShotsPageTest::init() {
  state_ = new AppState;
  state_->config_dir = std::filesystem::path(VIGILOG_SOURCE_DIR) / "data";
  shots_ = new ShotsPage(*state_);
  dossier_ = new DossierPage(*state_);
  shots_->resize(800, 500);
  shots_->show_error = [](const QString& title, const QString& text) {
    QFAIL(qPrintable(title + ": " + text));
  };
  shots_->open_url = [](const QUrl&) {};
}

void ShotsPageTest::cleanup() {
  delete shots_;
  delete dossier_;
  delete state_;
}

bool ShotsPageTest::Load(const std::vector<std::string>& lines) {
  return StartLoad(lines) && QTest::qWaitFor([this] { return dossier_->IndexReady(); });
}

bool ShotsPageTest::StartLoad(const std::vector<std::string>& lines) {
  const QString path = dir_.filePath(QStringLiteral("server.log"));
  WriteLog(path, lines);
  return LoadInto(*state_, std::filesystem::path(path.toStdString()), true, shots_, dossier_);
}

void ShotsPageTest::SelectListName(const QString& nick) {
  const int row = RowOf(shots_->list_name(), nick);
  QVERIFY(row >= 0);
  shots_->list_name()->setCurrentRow(row);
}

void ShotsPageTest::LoadFillsTheListsAndCaption() {
  QVERIFY(!shots_->refresh_action()->isEnabled());
  QVERIFY(!shots_->save_action()->isEnabled());
  QVERIFY(shots_->open_action()->isEnabled());
  QVERIFY(shots_->snapshot_action()->isEnabled());
  QVERIFY(!shots_->all_action()->isEnabled());
  QVERIFY(shots_->killer_action()->isChecked());
  QVERIFY(Load(kSmallLog));
  QCOMPARE(shots_->list_name()->count(), static_cast<int>(state_->last_load.list_name.size()));
  QCOMPARE(shots_->list_name()->item(0)->text(), QStringLiteral("---- ВСЕ ИГРОКИ ----"));
  QCOMPARE(shots_->list_name()->currentRow(), 0);
  QCOMPARE(dossier_->list_name2()->count(), shots_->list_name()->count() - 1);
  QCOMPARE(shots_->nick_group()->title(), QStringLiteral("Ники игроков (4 чел.)"));
  QVERIFY(shots_->all_action()->isEnabled());
  QVERIFY(shots_->refresh_action()->isEnabled());
  QCOMPARE(shots_->bar_widget()->presence_panel()->text(), QStringLiteral("Лог не имеет подписи"));
}

void ShotsPageTest::ListNameClickRunsItsStepsInOrder() {
  QVERIFY(Load(kSmallLog));
  shots_->data_box()->setPlainText("old");
  SelectListName("Raven");
  // The selection moved ListName2 by one, built the table, then the dossier.
  QCOMPARE(dossier_->list_name2()->currentRow(), shots_->list_name()->currentRow() - 1);
  QCOMPARE(state_->frag_table_nick, std::string("Raven"));
  QCOMPARE(state_->selected_nick, std::string("Raven"));
  QCOMPARE(state_->dossier_nick, std::string("Raven"));
  QVERIFY(shots_->killer_action()->isEnabled() && shots_->killed_action()->isEnabled() &&
          shots_->all_action()->isEnabled());
  QCOMPARE(shots_->model()->rowCount(), 2);  // Raven killed Wolf_77 and Bob
  QVERIFY(shots_->save_action()->isEnabled());
  QCOMPARE(dossier_->values()[0]->value(), QStringLiteral("Raven"));
  QCOMPARE(dossier_->values()[1]->value(), QStringLiteral("aaa111"));
  QCOMPARE(dossier_->captions()[5]->text(), QStringLiteral("Убийств:"));
  QCOMPARE(dossier_->values()[5]->value(), QStringLiteral("2"));
  QCOMPARE(dossier_->values()[6]->value(), QStringLiteral("2"));
  QVERIFY(shots_->data_box()->toPlainText().contains("(name : Raven)"));
  QCOMPARE(shots_->data_box()->toPlainText(), dossier_->data_box()->toPlainText());
  // The mode pressed is the mode rebuilt.
  shots_->killed_action()->trigger();
  QCOMPARE(state_->frag_mode, FragMode::kKilled);
  QCOMPARE(shots_->model()->rowCount(), 2);
  SelectListName("Bob");
  QCOMPARE(state_->frag_table_nick, std::string("Bob"));
  QCOMPARE(shots_->model()->rowCount(), 1);  // Bob killed by Raven, in the killed mode
}

void ShotsPageTest::HeaderEntryEnablesOnlyAllFrags() {
  QVERIFY(Load(kSmallLog));
  SelectListName("Raven");
  const int rows = shots_->model()->rowCount();
  shots_->list_name()->setCurrentRow(0);
  QVERIFY(!shots_->killer_action()->isEnabled());
  QVERIFY(!shots_->killed_action()->isEnabled());
  QVERIFY(shots_->all_action()->isEnabled());
  QCOMPARE(shots_->model()->rowCount(), rows);  // table and dossier stay
  QCOMPARE(state_->dossier_nick, std::string("Raven"));
  QVERIFY(shots_->data_box()->toPlainText().isEmpty());
  QVERIFY(dossier_->data_box()->toPlainText().isEmpty());
  // "Все фраги" then builds the all-players table.
  shots_->all_action()->trigger();
  QCOMPARE(shots_->model()->rowCount(), 4);
  QCOMPARE(state_->frag_table_nick, std::string("---- ВСЕ ИГРОКИ ----"));
}

void ShotsPageTest::MouseClicksRunTheHandlers() {
  QVERIFY(Load(kSmallLog));
  shots_->show();
  dossier_->show();
  QVERIFY(QTest::qWaitForWindowExposed(shots_));
  QListWidget* list = shots_->list_name();
  const QRect bob = list->visualItemRect(list->item(RowOf(list, "Bob")));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, bob.center());
  QCOMPARE(state_->frag_table_nick, std::string("Bob"));
  QCOMPARE(state_->dossier_nick, std::string("Bob"));
  QListWidget* list2 = dossier_->list_name2();
  const QRect raven = list2->visualItemRect(list2->item(RowOf(list2, "Raven")));
  QTest::mouseClick(list2->viewport(), Qt::LeftButton, {}, raven.center());
  QCOMPARE(state_->dossier_nick, std::string("Raven"));
  QCOMPARE(shots_->list_name()->selectedItems().first()->text(), QStringLiteral("Raven"));
  QListWidget* matches = dossier_->match_list();
  QTest::mouseClick(matches->viewport(), Qt::LeftButton, {}, matches->visualItemRect(matches->item(0)).center());
  QCOMPARE(state_->dossier_nick, std::string("Wolf_77"));
}

void ShotsPageTest::ListName2ClickKeepsTheListsInStep() {
  QVERIFY(Load(kSmallLog));
  const int row2 = RowOf(dossier_->list_name2(), "Wolf_77");
  dossier_->list_name2()->setCurrentRow(row2);
  QCOMPARE(shots_->list_name()->currentRow(), row2 + 1);
  QCOMPARE(state_->dossier_nick, std::string("Wolf_77"));
  QVERIFY(state_->frag_table_nick.empty());  // the table waits for page 0
  QVERIFY(shots_->killed_action()->isEnabled());
  QCOMPARE(dossier_->values()[2]->value(), QStringLiteral("10.0.0.6"));
  // Page 0 shown again: the pressed mode is built for the dossier's player.
  shots_->RebuildFragTable();
  QCOMPARE(state_->frag_table_nick, std::string("Wolf_77"));
}

void ShotsPageTest::DoubleClickBuildsKillerFrags() {
  QVERIFY(Load(kSmallLog));
  shots_->killed_action()->setEnabled(true);
  shots_->killed_action()->setChecked(true);
  const int row2 = RowOf(dossier_->list_name2(), "Bob");
  dossier_->list_name2()->setCurrentRow(row2);
  emit dossier_->list_name2()->itemDoubleClicked(dossier_->list_name2()->item(row2));
  QVERIFY(shots_->killer_action()->isChecked());
  QCOMPARE(state_->frag_mode, FragMode::kKiller);
  QCOMPARE(state_->frag_table_nick, std::string("Bob"));
  QCOMPARE(shots_->model()->rowCount(), 1);
}

void ShotsPageTest::ReselectAndRebuildBuildsTheTableOnce() {
  QVERIFY(Load(kSmallLog));
  SelectListName("Raven");
  shots_->killed_action()->trigger();
  const int row = shots_->list_name()->currentRow();
  QSignalSpy resets(shots_->model(), &QAbstractItemModel::modelReset);
  shots_->ReselectAndRebuild();
  QCOMPARE(resets.count(), 1);
  QCOMPARE(state_->frag_mode, FragMode::kKilled);
  QVERIFY(shots_->killed_action()->isChecked());
  QCOMPARE(state_->frag_table_nick, std::string("Raven"));
  QCOMPARE(state_->dossier_nick, std::string("Raven"));
  QCOMPARE(shots_->list_name()->currentRow(), row);
  TableStore store(state_->config_dir);
  const FragTable expected =
      BuildFragTable(state_->log, "Raven", FragMode::kKilled, state_->options, store.Get(Edition::kCS).get());
  QCOMPARE(shots_->model()->rowCount(), static_cast<int>(expected.rows()));
  for (int r = 0; r < shots_->model()->rowCount(); ++r) {
    QCOMPARE(shots_->model()->index(r, 0).data().toString().toStdString(), std::string(expected.text(r, 0)));
  }
  // The header entry builds nothing itself: the table of the current mode is built after it.
  shots_->list_name()->setCurrentRow(0);
  resets.clear();
  shots_->ReselectAndRebuild();
  QCOMPARE(resets.count(), 1);
  QCOMPARE(state_->frag_table_nick, std::string("---- ВСЕ ИГРОКИ ----"));
  QCOMPARE(shots_->model()->rowCount(), 4);
}

void ShotsPageTest::MatchListJumpsToTheMatchedNick() {
  QVERIFY(Load(kSmallLog));
  dossier_->list_name2()->setCurrentRow(RowOf(dossier_->list_name2(), "Raven"));
  QListWidget* matches = dossier_->match_list();
  QCOMPARE(matches->count(), 1);
  QCOMPARE(matches->item(0)->text(), QStringLiteral("Wolf_77"));
  QVERIFY(matches->selectedItems().isEmpty());
  matches->setCurrentRow(0);
  dossier_->MatchListClick();
  QCOMPARE(state_->dossier_nick, std::string("Wolf_77"));
  QCOMPARE(dossier_->list_name2()->currentItem()->text(), QStringLiteral("Wolf_77"));
  QCOMPARE(shots_->list_name()->currentItem()->text(), QStringLiteral("Wolf_77"));
  QCOMPARE(matches->item(0)->text(), QStringLiteral("Raven"));
  // Bob shares nothing: "нет совпадений", and clicking it does nothing.
  dossier_->list_name2()->setCurrentRow(RowOf(dossier_->list_name2(), "Bob"));
  QCOMPARE(matches->item(0)->text(), QStringLiteral("нет совпадений"));
  matches->setCurrentRow(0);
  dossier_->MatchListClick();
  QCOMPARE(state_->dossier_nick, std::string("Bob"));
}

void ShotsPageTest::DossierAskedForDuringTheIndexBuildComesWhenItEnds() {
  auto gate = std::make_shared<BuildGate>();
  HoldIndexBuilds(dossier_, gate);
  QVERIFY(StartLoad(kSmallLog));
  QListWidget* list2 = dossier_->list_name2();
  const std::vector<ValueLabel*>& values = dossier_->values();

  // Asked for while the build is held: the click comes back with the note in
  // the page and no value of a player shown before; another player asked for
  // meanwhile replaces the request.
  list2->setCurrentRow(RowOf(list2, "Raven"));
  QVERIFY(!dossier_->IndexReady());
  QVERIFY(dossier_->pending_note()->isVisibleTo(dossier_));
  QCOMPARE(dossier_->pending_note()->text(), QStringLiteral("Досье готовится…"));
  QCOMPARE(values[0]->value(), QStringLiteral("Raven"));
  list2->setCurrentRow(RowOf(list2, "Wolf_77"));
  QVERIFY(!dossier_->IndexReady());
  QCOMPARE(state_->dossier_nick, std::string("Wolf_77"));
  QCOMPARE(values[0]->value(), QStringLiteral("Wolf_77"));
  for (int i = 1; i < 14; ++i) QVERIFY(values[i]->value().isEmpty());
  QCOMPARE(dossier_->match_list()->count(), 0);
  QVERIFY(dossier_->data_box()->toPlainText().isEmpty());
  QVERIFY(shots_->data_box()->toPlainText().isEmpty());
  QCOMPARE(shots_->list_name()->currentItem()->text(), QStringLiteral("Wolf_77"));

  // The build ends: the dossier of the last one asked for fills in by itself,
  // the same as when the index is there at the click.
  QSignalSpy built(dossier_, &DossierPage::indexBuilt);
  gate->open.set_value();
  QTRY_COMPARE(built.count(), 1);
  QVERIFY(!gate->went_on_alone);
  const PlayerDossier wolf = BuildDossier(state_->log, PlayerIndex(state_->log), "Wolf_77");
  const std::string* fields[] = {&wolf.nick, &wolf.hash, &wolf.ip, &wolf.session_id, &wolf.ping,
                                 &wolf.first_counter, &wolf.deaths, &wolf.head_shots, &wolf.eye_shots,
                                 &wolf.knife_kills, &wolf.grenade_kills, &wolf.bleeding_deaths,
                                 &wolf.anomaly_deaths, &wolf.suicides};
  for (int i = 0; i < 14; ++i) QCOMPARE(values[i]->value(), QString::fromStdString(*fields[i]));
  QCOMPARE(values[2]->value(), QStringLiteral("10.0.0.6"));
  QCOMPARE(dossier_->captions()[5]->text(), QStringLiteral("Убийств:"));
  QVERIFY(!dossier_->pending_note()->isVisibleTo(dossier_));
  QCOMPARE(dossier_->match_list()->count(), static_cast<int>(MatchListEntries(wolf.matches).size()));
  QVERIFY(!dossier_->data_box()->toPlainText().isEmpty());
  QCOMPARE(shots_->data_box()->toPlainText(), dossier_->data_box()->toPlainText());

  // Asked for in a log that another load replaces before the build ends: the
  // new load's build does not show it, though the new log has that player.
  auto gate2 = std::make_shared<BuildGate>();
  HoldIndexBuilds(dossier_, gate2);
  QVERIFY(StartLoad(kSmallLog));
  list2->setCurrentRow(RowOf(list2, "Raven"));
  QVERIFY(dossier_->pending_note()->isVisibleTo(dossier_));
  QVERIFY(StartLoad(kSmallLog));
  QVERIFY(!dossier_->pending_note()->isVisibleTo(dossier_));
  built.clear();
  gate2->open.set_value();
  QTRY_COMPARE(built.count(), 1);  // the newer load's build; the older's is not told
  QVERIFY(!gate2->went_on_alone);
  QVERIFY(dossier_->IndexReady());
  for (ValueLabel* value : values) QCOMPARE(value->value(), QStringLiteral("нет данных"));
  QVERIFY(!dossier_->pending_note()->isVisibleTo(dossier_));
  QVERIFY(dossier_->data_box()->toPlainText().isEmpty());
  QVERIFY(shots_->data_box()->toPlainText().isEmpty());
}

void ShotsPageTest::GridShowsTheCoreTable() {
  QVERIFY(Load(kSmallLog));
  QAbstractItemModelTester tester(shots_->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  SelectListName("Raven");
  TableStore store(state_->config_dir);
  const FragTable expected =
      BuildFragTable(state_->log, "Raven", FragMode::kKiller, state_->options, store.Get(Edition::kCS).get());
  FragTableModel* model = shots_->model();
  QCOMPARE(model->rowCount(), static_cast<int>(expected.rows()));
  QCOMPARE(model->columnCount(), static_cast<int>(expected.columns));
  for (int r = 0; r < model->rowCount(); ++r) {
    for (int c = 0; c < model->columnCount(); ++c) {
      QCOMPARE(model->index(r, c).data().toString().toStdString(), std::string(expected.text(r, c)));
      const QVariant fg = model->index(r, c).data(Qt::ForegroundRole);
      QCOMPARE(fg.isValid(), expected.fg(r, c) != kDefaultColour);
      if (fg.isValid()) QCOMPARE(fg.value<QBrush>().color().rgb() & 0xFFFFFF, expected.fg(r, c));
    }
  }
  QCOMPARE(shots_->grid()->verticalHeader()->defaultSectionSize(), 18);
  // A player without shots: the single cell "нет выстрелов", no save, no hint.
  SelectListName("Ghost");
  QCOMPARE(model->rowCount(), 1);
  QCOMPARE(model->columnCount(), 1);
  QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("нет выстрелов"));
  QVERIFY(!shots_->save_action()->isEnabled());
  shots_->PrepareShotsMenu();
  QVERIFY(!shots_->shots_copy_action()->isVisible());
}

void ShotsPageTest::HintOfTheRowUnderThePointer() {
  QVERIFY(Load(kSmallLog));
  shots_->show();
  QVERIFY(QTest::qWaitForWindowExposed(shots_));
  SelectListName("Raven");
  FragGridView* grid = shots_->grid();
  const QPoint cell = grid->visualRect(shots_->model()->index(1, 2)).center();
  QTest::mouseMove(grid->viewport(), cell);
  TableStore store(state_->config_dir);
  QString expected = QString::fromStdString(RowHint(*shots_->model()->table(), 1, 3795, store.Get(Edition::kCS).get()));
  expected.replace('\r', '\n');
  QVERIFY(!expected.isEmpty());
  QCOMPARE(grid->current_hint(), expected);
  QVERIFY(expected.contains(QStringLiteral("Максимальные параметры для")));
}

void ShotsPageTest::ScanMarksReachTheList() {
  state_->options.hlhit = true;
  QVERIFY(Load(kSmallLog));
  QVERIFY(state_->last_load.start_scan);
  shots_->WaitForScan();
  QTRY_VERIFY(shots_->scan_progress()->isHidden());
  QVERIFY(!state_->log.suspect_marks.empty());
  // Every entry is drawn as the core's walk over SuspectMarks says.
  auto* delegate = qobject_cast<PlayerListDelegate*>(shots_->list_name()->itemDelegate());
  QVERIFY(delegate);
  bool marked = false;
  const ListMarkSwitches switches{true, false, state_->options.maxhim};
  for (int i = 0; i < shots_->list_name()->count(); ++i) {
    const QModelIndex index = shots_->list_name()->model()->index(i, 0);
    for (bool selected : {false, true}) {
      const ListEntryLook look = delegate->LookOf(index, selected);
      const ListEntryLook walk = ListEntryMarksByWalk(index.data().toString().toStdString(), i,
                                                      "---- ВСЕ ИГРОКИ ----", selected,
                                                      state_->log.suspect_marks, switches);
      QCOMPARE(look.background, walk.background);
      QCOMPARE(look.text, walk.text);
      QCOMPARE(look.bold, walk.bold);
      marked |= i > 0 && look.background != kDefaultColour;
    }
  }
  QVERIFY(marked);
}

// A big log's stores are copied for the jobs a slice at a time; the scan
// started when the copy is whole finds what it finds over a copy made at once.
void ShotsPageTest::ScanOverASlicedCopyMarksTheSame() {
  state_->options.hlhit = true;
  QVERIFY(Load(kSmallLog));
  shots_->WaitForScan();
  QTRY_VERIFY(shots_->scan_progress()->isHidden());
  const MarkList at_once = state_->log.suspect_marks;
  QVERIFY(!at_once.empty());
  state_->job_snapshot_slice = 1;
  QVERIFY(StartLoad(kSmallLog));
  QVERIFY(!shots_->scan_progress()->isHidden());  // under way, waiting for the copy
  QTRY_VERIFY(shots_->scan_progress()->isHidden());
  QVERIFY(state_->log.suspect_marks == at_once);
}

void ShotsPageTest::VerificationBarShowsTheJobsAndDropsStaleOnes() {
  QVERIFY(Load(kSmallLog));
  VerificationBarWidget* bar = shots_->bar_widget();
  const std::uint64_t gen = state_->generation;
  shots_->ApplyBarUpdate(gen, BarUpdate{.progress_visible = true, .image = StatusImage::kCross,
                                        .status = std::string("Идет проверка подписи"), .date = std::string()});
  QCOMPARE(bar->status_panel()->text(), QStringLiteral("Идет проверка подписи"));
  QVERIFY(!bar->progress()->isHidden());
  QCOMPARE(bar->progress()->maximum(), 0);  // a marquee
  QVERIFY(!shots_->SignatureConfirmed());
  shots_->ApplyBarUpdate(gen, BarUpdate{.progress_visible = false, .image = StatusImage::kTick,
                                        .status = std::string("Лог подлинный"), .date = std::string("Дата")});
  QVERIFY(shots_->SignatureConfirmed());
  QVERIFY(bar->progress()->isHidden());
  QCOMPARE(bar->date_panel()->text(), QStringLiteral("Дата"));
  // The tick is drawn: green in the middle of a circle.
  const QImage tick = bar->image_panel()->pixmap().toImage();
  QVERIFY(qGreen(tick.pixel(3, 8)) > qRed(tick.pixel(3, 8)));
  // A job of an earlier load changes nothing.
  shots_->ApplyBarUpdate(gen - 1, BarUpdate{.image = StatusImage::kCross, .status = std::string("Лог не подлинный")});
  QCOMPARE(bar->status_panel()->text(), QStringLiteral("Лог подлинный"));
  QVERIFY(shots_->SignatureConfirmed());
}

void ShotsPageTest::SaveDialogFiltersAndWrite() {
  QVERIFY(Load(kSmallLog));
  SelectListName("Raven");
  SaveDialogRequest seen;
  std::optional<SaveDialogAnswer> answer;
  shots_->run_save_dialog = [&](const SaveDialogRequest& r) {
    seen = r;
    return answer;
  };
  shots_->SaveReport();  // cancelled
  QCOMPARE(seen.file_name, QStringLiteral("Raven.html"));
  QCOMPARE(seen.filters, (QStringList{"Веб-страница (*.html)", "Документ Word (*.doc)", "Текстовый документ (*.txt)"}));
  QCOMPARE(seen.preselected, 0);
  // With the tick and the killer frags, the signed copy is offered and preselected.
  shots_->ApplyBarUpdate(state_->generation, BarUpdate{.image = StatusImage::kTick});
  shots_->SaveReport();
  QCOMPARE(seen.filters.size(), 4);
  QCOMPARE(seen.filters[3], QStringLiteral("Лог с подписью (*.txt)"));
  QCOMPARE(seen.preselected, 3);
  QCOMPARE(seen.file_name, QStringLiteral("Raven.html.txt"));
  shots_->all_action()->trigger();
  shots_->SaveReport();
  QCOMPARE(seen.filters.size(), 3);
  // The text type on the proposed name: ".txt" is appended, the file written.
  answer = SaveDialogAnswer{dir_.filePath("Raven.html"), 2};
  QSignalSpy progress(shots_, &ShotsPage::progressChanged);
  shots_->SaveReport();
  QFile written(dir_.filePath("Raven.html.txt"));
  QVERIFY(written.open(QIODevice::ReadOnly));
  QVERIFY(written.readAll().startsWith(QByteArray("\xC4\xE0\xED\xED\xFB\xE5 \xED\xE0 \xE8\xE3\xF0\xEE\xEA\xE0: ")));
  QVERIFY(!progress.isEmpty());
  QCOMPARE(progress.last().at(2).toBool(), false);
}

void ShotsPageTest::ScreenshotSizeAndFile() {
  QVERIFY(Load(kSmallLog));
  shots_->show();
  QVERIFY(QTest::qWaitForWindowExposed(shots_));
  shots_->TakeScreenshot();  // no table built since the load: nothing
  QVERIFY(shots_->last_screenshot_path().isEmpty());
  SelectListName("Raven");
  state_->options.scrtolog = true;
  state_->options.formscr = false;
  state_->options.printdata = false;
  state_->options.showscr = true;
  QList<QUrl> opened;
  shots_->open_url = [&](const QUrl& url) { opened << url; };
  shots_->TakeScreenshot();
  const QString path = dir_.filePath("Raven_screen.png");
  QCOMPARE(shots_->last_screenshot_path(), path);
  QImage image(path);
  QVERIFY(!image.isNull());
  FragGridView* grid = shots_->grid();
  int w = 0;
  for (int c = 0; c < shots_->model()->columnCount(); ++c) w += grid->columnWidth(c) + 1;
  QCOMPARE(image.width(), std::min(w, grid->width()));
  QCOMPARE(image.height(), std::min(shots_->model()->rowCount() * 19, grid->height()));
  QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white));
  QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
  // With the player data imprinted, the picture grows by one line per printed line.
  state_->options.printdata = true;
  shots_->TakeScreenshot();
  QVERIFY(QImage(path).height() > image.height());
}

void ShotsPageTest::CopyMenus() {
  QVERIFY(Load(kSmallLog));
  // Header selected: the player menu has no item.
  shots_->PreparePlayerMenu();
  QVERIFY(!shots_->player_copy_action()->isVisible());
  SelectListName("Raven");
  shots_->PreparePlayerMenu();
  QVERIFY(shots_->player_copy_action()->isVisible());
  QCOMPARE(shots_->player_copy_action()->text(), QStringLiteral("Копировать ник"));
  shots_->player_copy_action()->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Raven"));
  dossier_->PreparePlayerMenu();
  QVERIFY(dossier_->player_copy_action()->isVisible());
  // The shots menu: one row or several.
  shots_->all_action()->trigger();
  shots_->grid()->selectRow(0);
  shots_->PrepareShotsMenu();
  QCOMPARE(shots_->shots_copy_action()->text(), QStringLiteral("Копировать строку"));
  shots_->shots_copy_action()->trigger();
  QCOMPARE(QApplication::clipboard()->text().toStdString(),
           FragTableCopyText(*shots_->model()->table(), 0, 0));
  shots_->grid()->selectionModel()->select(
      QItemSelection(shots_->model()->index(0, 0), shots_->model()->index(1, 0)),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  shots_->PrepareShotsMenu();
  QCOMPARE(shots_->shots_copy_action()->text(), QStringLiteral("Копировать строки"));
  // The data boxes: hidden when empty, greyed without a selection.
  shots_->ClearIdentityText();
  shots_->PrepareDataMenu();
  QVERIFY(!shots_->data_copy_action()->isVisible());
  shots_->SetIdentityText({"(name : Raven), (hash : aaa111)"});
  shots_->PrepareDataMenu();
  QVERIFY(shots_->data_copy_action()->isVisible());
  QVERIFY(!shots_->data_copy_action()->isEnabled());
  shots_->data_box()->selectAll();
  shots_->PrepareDataMenu();
  QVERIFY(shots_->data_copy_action()->isEnabled());
}

void ShotsPageTest::AnotherLogForgetsThePreviousPlayer() {
  // A player of one log with everything the pages derive from it on screen.
  QVERIFY(Load(kSmallLog));
  shots_->show();
  QVERIFY(QTest::qWaitForWindowExposed(shots_));
  SelectListName("Raven");
  QVERIFY(!shots_->IdentityLines().empty());
  QVERIFY(!dossier_->data_box()->toPlainText().isEmpty());
  QCOMPARE(dossier_->values()[1]->value(), QStringLiteral("aaa111"));
  QVERIFY(dossier_->match_list()->count() > 0);
  QVERIFY(shots_->save_action()->isEnabled());
  FragGridView* grid = shots_->grid();
  QTest::mouseMove(grid->viewport(), grid->visualRect(shots_->model()->index(0, 1)).center());
  QTest::mouseMove(grid->viewport(), grid->visualRect(shots_->model()->index(1, 2)).center());
  QVERIFY(!grid->current_hint().isEmpty());
  shots_->ApplyBarUpdate(state_->generation,
                         BarUpdate{.image = StatusImage::kTick, .status = std::string("Лог подлинный"),
                                   .date = std::string("Дата создания:2024.05.01 12:30:45.123")});
  QVERIFY(shots_->SignatureConfirmed());

  // Another log, signed and not yet checked, with other players.
  shots_->show_error = [](const QString&, const QString&) {};  // the check may not start here
  QVERIFY(Load({"----- BEGIN STALKER LOG \\2024.06.02 08:00:00.000 -----",
                "'xrCore' build 3795, Aug 14 2008",
                "- Hawk killed by Fox from mp_wpn_ak74 HT=6 BT=8 HIT=0.50 AP=0.38 HIM=55.24"}));
  // Both player-data boxes empty, every dossier value "нет данных".
  QVERIFY(shots_->data_box()->toPlainText().isEmpty());
  QVERIFY(dossier_->data_box()->toPlainText().isEmpty());
  for (ValueLabel* value : dossier_->values()) QCOMPARE(value->value(), QStringLiteral("нет данных"));
  QCOMPARE(dossier_->captions()[5]->text(), QStringLiteral("Попаданий:"));
  QCOMPARE(dossier_->match_list()->count(), 0);
  // Nothing else of the earlier log: no hint, no tick, no table to save.
  QVERIFY(grid->current_hint().isEmpty());
  QVERIFY(!shots_->SignatureConfirmed());
  // The status is either empty or already the new log's own check, which
  // may have started by now; never the earlier log's verdict.
  const QString status = shots_->bar_widget()->status_panel()->text();
  QVERIFY2(status.isEmpty() || status == QStringLiteral("Идет проверка подписи"),
           qPrintable(status));
  QVERIFY(shots_->bar_widget()->date_panel()->text().isEmpty());
  QVERIFY(!shots_->save_action()->isEnabled());
  QCOMPARE(shots_->model()->rowCount(), 1);
  // "Все фраги" of the header entry, then "Снимок": no stale line in the picture.
  shots_->all_action()->trigger();
  QVERIFY(shots_->IdentityLines().empty());
  state_->options.scrtolog = true;
  state_->options.formscr = false;
  state_->options.printdata = true;
  shots_->TakeScreenshot();
  const QImage picture(shots_->last_screenshot_path());
  QVERIFY(!picture.isNull());
  QCOMPARE(picture.height(), std::min(shots_->model()->rowCount() * 19, grid->height()));
}

QTEST_MAIN(ShotsPageTest)
#include "shots_page_test.moc"
