/*
 * The Shots page shows the frags of the player picked in ListName and drives the two background
 * jobs of a load. OnLogLoaded fills the list from state_.last_load and starts the signature
 * verification and the suspect-mark scan. Both jobs run on their own threads and post their
 * results back through queued invokeMethod calls, which drop anything stamped with an older
 * state_.generation. Picking a player builds a FragTable for the checked mode, and the model shows
 * it. Later, OnLogGrew extends the scan and the table as a followed log grows. The page reaches
 * the dossier page through peers_ and keeps the selection of both pages in step. It saves reports
 * and PNG screenshots of the grid.
 */
#include "app/shots_page.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <filesystem>
#include <tuple>

#include "app/copy_menu.h"
#include "app/dossier_page.h"
#include "app/focus_follows_pointer.h"
#include "app/identity_box.h"
#include "app/frag_grid_view.h"
#include "app/frag_table_model.h"
#include "app/page_peers.h"
#include "app/player_list_delegate.h"
#include "app/job_snapshot.h"
#include "app/qt_text.h"
#include "app/verification_bar_widget.h"
#include "output/copy_texts.h"
#include "output/report_writers.h"
#include "output/screenshot_rules.h"
#include "platform/paths.h"
#include "shots/build_frag_table.h"
#include "shots/row_hint.h"
#include "signing/signature_jobs.h"

namespace vigilog::app {
namespace {

// The path goes through UTF-16, so non-Latin characters reach Qt without depending on the local
// 8-bit encoding.
QString PathText(const std::filesystem::path& p) { return QString::fromStdU16String(p.u16string()); }

// "caption|pattern|caption|pattern" into the dialog's captions.
QStringList FilterCaptions(std::string_view filter) {
  // Splits into caption and pattern pairs. For example, "A|*.a|B|*.b" gives four parts, and i=0
  // and i=2 take "A" and "B". An odd trailing part has no pattern, so the i + 1 bound drops it.
  const QStringList parts = Qs(filter).split(QLatin1Char('|'));
  QStringList captions;
  for (int i = 0; i + 1 < parts.size(); i += 2) captions << parts[i];
  return captions;
}

// Returns the chosen path and the position of the chosen filter in request.filters. Returns
// nullopt when the dialog is cancelled or no file is chosen. indexOf yields -1 for an unknown
// filter, which SaveReport clamps.
std::optional<SaveDialogAnswer> RunFileDialog(QWidget* parent, const SaveDialogRequest& request) {
  QFileDialog dialog(parent, QStringLiteral("Сохранить"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.setNameFilters(request.filters);
  // An out-of-range preselection leaves the dialog's own default filter.
  if (request.preselected >= 0 && request.preselected < request.filters.size()) {
    dialog.selectNameFilter(request.filters[request.preselected]);
  }
  dialog.selectFile(request.file_name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return SaveDialogAnswer{dialog.selectedFiles().first(),
                          static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter()))};
}

}  // namespace

// Registers the page in the shared peers, so the dossier page can reach it. open_url and
// show_error get their default actions here, and callers may replace them later.
ShotsPage::ShotsPage(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), peers_(PeersOf(state)), store_(state.config_dir) {
  peers_->shots = this;
  BuildUi();
  open_url = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  show_error = [this](const QString& title, const QString& text) {
    QMessageBox::critical(this, title, text);
  };
  BarState initial;
  bar_widget_->Show(initial);
}

// All jobs are asked to stop before any of them is joined, so they wind down together. Assigning
// an empty jthread, and destroying the saved ones in clear(), then joins each one. The peer
// pointer is cleared only if it still names this page.
ShotsPage::~ShotsPage() {
  // The jobs post to this page: they end before it does.
  scan_job_.reset();
  if (verification_job_.joinable()) verification_job_.request_stop();
  for (auto& job : save_jobs_) job.request_stop();
  verification_job_ = std::jthread();
  save_jobs_.clear();
  if (peers_->shots == this) peers_->shots = nullptr;
}

void ShotsPage::BuildUi() {
  tool_bar_ = new QToolBar(this);
  tool_bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  open_ = tool_bar_->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Открыть"));
  open_->setToolTip(QStringLiteral("Ctrl+O"));
  refresh_ = tool_bar_->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Обновить"));
  refresh_->setToolTip(QStringLiteral("F5"));
  refresh_->setEnabled(false);
  save_ = tool_bar_->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Сохранить"));
  save_->setToolTip(QStringLiteral("Ctrl+S"));
  save_->setEnabled(false);
  tool_bar_->addSeparator();
  // Exclusive group: exactly one frag mode is checked. All three stay disabled until a load or a
  // selection enables them.
  modes_ = new QActionGroup(this);
  modes_->setExclusive(true);
  killer_ = tool_bar_->addAction(QStringLiteral("Добытые фраги"));
  killed_ = tool_bar_->addAction(QStringLiteral("Потерянные фраги"));
  all_ = tool_bar_->addAction(QStringLiteral("Все фраги"));
  for (QAction* a : {killer_, killed_, all_}) {
    a->setCheckable(true);
    a->setEnabled(false);
    modes_->addAction(a);
  }
  killer_->setChecked(true);
  tool_bar_->addSeparator();
  snapshot_ = tool_bar_->addAction(style()->standardIcon(QStyle::SP_DesktopIcon), QStringLiteral("Снимок"));
  snapshot_->setToolTip(QStringLiteral("Ctrl+X"));

  connect(open_, &QAction::triggered, this, &ShotsPage::openRequested);
  connect(refresh_, &QAction::triggered, this, &ShotsPage::refreshRequested);
  connect(save_, &QAction::triggered, this, &ShotsPage::SaveReport);
  connect(killer_, &QAction::triggered, this, &ShotsPage::KillerFrags);
  connect(killed_, &QAction::triggered, this, &ShotsPage::KilledFrags);
  connect(all_, &QAction::triggered, this, &ShotsPage::AllFrags);
  connect(snapshot_, &QAction::triggered, this, &ShotsPage::TakeScreenshot);
  // Only a mouse press on the tool button hides the selection. Triggering the action any other way
  // leaves the selection in the picture.
  if (auto* button = qobject_cast<QToolButton*>(tool_bar_->widgetForAction(snapshot_))) {
    // The picture taken with the mouse shows no selection: hidden on press,
    // back once the click's command has run.
    connect(button, &QToolButton::pressed, this, &ShotsPage::HideSelectionForSnapshot);
    connect(button, &QToolButton::released, this,
            [this] { QTimer::singleShot(0, this, &ShotsPage::RestoreSelectionAfterSnapshot); });
  }

  nick_group_ = new QGroupBox(QStringLiteral("Ники игроков"), this);
  list_name_ = new QListWidget(nick_group_);
  list_name_->setObjectName(QStringLiteral("ListName"));
  // The delegate reads state_ for each entry's marks, which is why the list is redrawn through
  // viewport()->update() when the marks change.
  MakeOwnerDrawnList(list_name_, state_);
  scan_progress_ = new QProgressBar(nick_group_);
  scan_progress_->setObjectName(QStringLiteral("ProgressBar1"));
  scan_progress_->setTextVisible(false);
  scan_progress_->setFixedHeight(12);
  // Shown only while a scan runs.
  scan_progress_->hide();
  auto* nick_layout = new QVBoxLayout(nick_group_);
  nick_layout->setContentsMargins(4, 4, 4, 4);
  nick_layout->addWidget(list_name_, 1);
  nick_layout->addWidget(scan_progress_);
  nick_group_->setMinimumWidth(150);
  // Selection, not the current row: a click makes the row current before it selects it.
  connect(list_name_, &QListWidget::itemSelectionChanged, this, [this] { ListNameClick(); });

  model_ = new FragTableModel(this);
  grid_ = new FragGridView(this);
  grid_->setObjectName(QStringLiteral("Grid1"));
  grid_->setModel(model_);
  // The grid asks for a row's hint lazily, through HintOfRow, which reads the current table_.
  grid_->SetHintFunction([this](int row) { return HintOfRow(row); });
  // A hint speaks of the rows it was shown for: a new table takes it away.
  connect(model_, &QAbstractItemModel::modelReset, grid_, &FragGridView::ClearHint);
  bar_widget_ = new VerificationBarWidget(this);

  auto* top = new QWidget(this);
  auto* top_layout = new QVBoxLayout(top);
  top_layout->setContentsMargins(0, 0, 0, 0);
  top_layout->setSpacing(2);
  top_layout->addWidget(grid_, 1);
  top_layout->addWidget(bar_widget_);
  top->setMinimumHeight(100);

  auto* bottom = new QWidget(this);
  auto* bottom_layout = new QVBoxLayout(bottom);
  bottom_layout->setContentsMargins(0, 0, 0, 0);
  bottom_layout->setSpacing(2);
  bottom_layout->addWidget(new QLabel(QStringLiteral("Данные игрока"), bottom));
  data_box_ = NewDataBox(bottom, QStringLiteral("RichEdit1"));
  bottom_layout->addWidget(data_box_, 1);
  bottom->setMinimumHeight(50);

  auto* right_split = new QSplitter(Qt::Vertical, this);
  right_split->addWidget(top);
  right_split->addWidget(bottom);
  right_split->setChildrenCollapsible(false);
  right_split->setStretchFactor(0, 1);
  right_split->setSizes({300, 110});
  auto* right = new QWidget(this);
  auto* right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  right_layout->addWidget(right_split);
  right->setMinimumWidth(400);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(nick_group_);
  split->addWidget(right);
  split->setChildrenCollapsible(false);
  split->setStretchFactor(1, 1);
  split->setSizes({180, 600});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(tool_bar_);
  layout->addWidget(split, 1);

  FocusFollowsPointer(list_name_);
  FocusFollowsPointer(data_box_);

  // Context menus: one copy item each.
  std::tie(player_menu_, player_copy_) =
      AddCopyMenu(this, list_name_, QStringLiteral("Копировать ник"), [this] { PreparePlayerMenu(); });
  // Copies the dossier page's ListName2 selection, not this list's. Nothing is copied without a
  // dossier page or a selection there.
  connect(player_copy_, &QAction::triggered, this, [this] {
    if (!peers_->dossier) return;
    const auto entry = peers_->dossier->ListName2Selected();
    if (!entry) return;
    QApplication::clipboard()->setText(Qs(PlayerEntryCopyText(*entry)));
  });

  std::tie(data_menu_, data_copy_) =
      AddCopyMenu(this, data_box_, QStringLiteral("Копировать"), [this] { PrepareDataMenu(); });
  connect(data_copy_, &QAction::triggered, data_box_, &QTextEdit::copy);

  std::tie(shots_menu_, shots_copy_) =
      AddCopyMenu(this, grid_, QStringLiteral("Копировать строку"), [this] { PrepareShotsMenu(); });
  // SelectedRows is ascending, so front and back bound the copied range. A table of at most one
  // column gives nothing to copy.
  connect(shots_copy_, &QAction::triggered, this, [this] {
    const std::vector<int> rows = grid_->SelectedRows();
    if (!table_ || table_->columns <= 1 || rows.empty()) return;
    const std::string text = FragTableCopyText(*table_, static_cast<std::size_t>(rows.front()),
                                               static_cast<std::size_t>(rows.back()));
    QApplication::clipboard()->setText(Qs(text));
  });
}

// ---- Loading ----

void ShotsPage::OnLogCleared() {
  // After a cleared log, the mode buttons, the grid and the report are all switched off.
  for (QAction* a : {killer_, killed_, all_}) a->setEnabled(false);
  table_.reset();
  model_->SetTable(nullptr);
  // The report would be of a table that is gone.
  save_->setEnabled(false);
}

void ShotsPage::OnOpenStarting() {
  // Row and scroll are kept so that OnOpenFailed can put them back. Only the model is detached.
  row_before_open_ = FragRow();
  scroll_before_open_ = grid_->verticalScrollBar()->value();
  model_->SetTable(nullptr);  // table_ stays until the pass has a new log
}

void ShotsPage::OnOpenFailed() {
  // Nothing to undo when the model already shows table_. Otherwise the table is re-attached and
  // its columns refitted. The saved row is selected before the saved scroll value is set, so the
  // scroll value wins over SetFragRow's scrollTo.
  if (model_->table() == table_) return;
  model_->SetTable(table_);
  if (table_) grid_->FitColumns([this](int row, int col) { return model_->TextLength(row, col); });
  SetFragRow(row_before_open_);
  grid_->verticalScrollBar()->setValue(scroll_before_open_);
}

void ShotsPage::OnLogLoaded() {
  // Jobs of the previous load end here; their late results would be dropped anyway.
  scan_job_.reset();
  scan_running_ = false;
  scan_completed_ = false;
  scan_covered_ = 0;
  scan_progress_->hide();
  const LoadResult& load = state_.last_load;
  {
    // Blocked, so that filling and selecting the list do not run ListNameClick through
    // itemSelectionChanged.
    const QSignalBlocker block(list_name_);
    list_name_->clear();
    for (std::string_view entry : load.list_name) list_name_->addItem(Qs(entry));
    list_name_->setCurrentRow(load.list_name_selected);
  }
  nick_group_->setTitle(Qs(load.nick_caption));
  // A load can only enable "all frags" and only disable saving here; the reverse changes come from
  // a selection or a build.
  if (load.all_frags_enabled) all_->setEnabled(true);
  if (load.save_disabled) save_->setEnabled(false);
  refresh_->setEnabled(true);
  // No player of the earlier pass stays in the box (a refresh that selects
  // its player again fills it anew).
  ClearIdentityText();

  // Starting the bar's load with the new generation makes it drop updates from the earlier log's
  // jobs.
  bar_.BeginLoad(state_.generation, load.start_verification);
  // The tick of the earlier log must not confirm this one before its own
  // check has said anything.
  bar_.Apply(state_.generation, BarUpdate{.image = StatusImage::kNone});
  bar_widget_->Show(bar_.State());
  if (load.start_verification) StartVerification();
  if (load.start_scan) StartScan();
  // Such a table reads as empty, so the marks and hints of this log would be
  // wrong without a word; said once per load, after the jobs are under way.
  if (const auto table = TableOfLog(); table && table->Unreadable()) {
    Error(QStringLiteral("Сообщение"),
          Qs(UnreadableTableText(*EditionForBuild(state_.log.game_build))));
  }
}

// Returns null when the log's game build maps to no edition. Otherwise returns the store's table
// for that edition.
std::shared_ptr<const WeaponTableFile> ShotsPage::TableOfLog() const {
  const std::optional<Edition> edition = EditionForBuild(state_.log.game_build);
  if (!edition) return nullptr;
  return store_.Get(*edition);
}

// ---- The scan ----

void ShotsPage::PublishHitImpulseList() {
  // Hands the current options to a running scan. Does nothing before any scan has made a source.
  if (hims_) hims_->Publish(state_.options.hims);
}

void ShotsPage::StartScan() {
  // Each scan gets its own source of the option's list. The redraw drops the previous scan's marks
  // from the list at once.
  hims_ = std::make_shared<HitImpulseListSource>(state_.options.hims);
  list_name_->viewport()->update();
  const std::size_t total = state_.log.kill_lines.size();
  scan_covered_ = total;
  scan_running_ = true;
  scan_completed_ = false;
  // The bar runs from 0 to total - 1. For example, 500 kill lines give the range 0 to 499, and
  // OnScanBatch shows examined - 1, so 500 examined fills the bar. An empty log gives 0 to 0.
  scan_progress_->setRange(0, total > 0 ? static_cast<int>(total - 1) : 0);
  scan_progress_->setValue(0);
  scan_progress_->show();
  // The job copies the kill-line views it reads on its own thread, from the
  // snapshot the load's other jobs share (of a big log, made a slice at a
  // time, so that the job starts a moment after the list is shown).
  WithJobSnapshot(state_, this, [this, generation = state_.generation](std::shared_ptr<const ParsedLog> snapshot) {
    if (generation == state_.generation && scan_running_ && !scan_job_) LaunchScan(std::move(snapshot));
  });
}

// The job's callbacks run on the scan thread and only post to this page. The batch callback
// accumulates counts and a running mark total in state it alone owns. It posts a copy of them,
// because it keeps adding to the original after posting.
void ShotsPage::LaunchScan(std::shared_ptr<const ParsedLog> snapshot) {
  try {
    const TableStore* store = &store_;
    scan_job_ = std::make_unique<CheckPlayersJob>(
        std::move(snapshot), state_.generation, [store](Edition e) { return store->Get(e); }, hims_,
        // On the scan's thread: the marks are counted there, so that the
        // interface thread neither copies millions of marks batch by batch
        // nor counts them for the lists' colours.
        [this, counts = std::make_shared<SuspectMarkCounts>(), marks = std::size_t{0}](
            ScanBatch batch) mutable {
          for (std::string_view mark : batch.marks) counts->Add(mark);
          marks += batch.marks.size();
          QMetaObject::invokeMethod(
              this,
              [this, generation = batch.generation, examined = batch.examined, copy = *counts,
               marks]() mutable { OnScanBatch(generation, examined, std::move(copy), marks); },
              Qt::QueuedConnection);
        },
        [this](ScanResult result) {
          QMetaObject::invokeMethod(
              this, [this, result = std::move(result)]() mutable { OnScanFinished(std::move(result)); },
              Qt::QueuedConnection);
        });
  } catch (const std::exception& e) {
    // The job could not be made: the page leaves the running state and shows the reason.
    scan_running_ = false;
    scan_progress_->hide();
    Error(QStringLiteral("Сообщение"), QString::fromLocal8Bit(e.what()));
  }
}

void ShotsPage::OnScanBatch(std::uint64_t generation, std::size_t examined, SuspectMarkCounts counts,
                            std::size_t marks) {
  // Batches of an older load are dropped. Each batch carries the whole count so far, so Take
  // replaces rather than adds.
  if (generation != state_.generation) return;
  state_.mark_counts.Take(generation, std::move(counts), marks);
  scan_progress_->setValue(static_cast<int>(examined > 0 ? examined - 1 : 0));
}

void ShotsPage::OnScanFinished(ScanResult result) {
  // Any outcome but completion leaves no counts, and the list is redrawn without marks. Only a
  // failure is reported. Other unfinished outcomes end silently.
  if (result.generation != state_.generation) return;
  scan_running_ = false;
  scan_progress_->hide();
  if (result.status != ScanStatus::kCompleted) {
    state_.mark_counts.Forget();
    list_name_->viewport()->update();
  }
  if (result.status == ScanStatus::kFailed) {
    Error(QStringLiteral("Сообщение"), Qs(result.error));
    return;
  }
  if (result.status != ScanStatus::kCompleted) return;
  // The whole list in order, the one the batches' counts were made of.
  // Taken over, not copied: a scan of a modded server has millions of marks.
  state_.log.suspect_marks = std::move(result.marks);
  scan_completed_ = true;
  // Lines a followed log got while the scan ran are judged now.
  if (state_.log.kill_lines.size() > scan_covered_) {
    ScanNewKillLines();
    return;
  }
  list_name_->viewport()->update();
  emit suspectMarksChanged();
}

// Runs on the interface thread over the kill lines from scan_covered_ to the end. It runs only
// after a completed scan and never while one is running. scan_covered_ advances even on an
// exception or a failure, so those lines are not checked again. Found marks are appended to the
// log's list.
void ShotsPage::ScanNewKillLines() {
  const std::size_t total = state_.log.kill_lines.size();
  if (!scan_completed_ || scan_running_ || total <= scan_covered_) return;
  CheckPlayersInput input;
  input.generation = state_.generation;
  input.buffer = state_.log.buffer;
  input.kill_lines.assign(state_.log.kill_lines.begin() + static_cast<std::ptrdiff_t>(scan_covered_),
                          state_.log.kill_lines.end());
  input.kill_format = state_.log.kill_format;
  input.game_build = state_.log.game_build;
  // A source is made here if no scan has made one yet.
  if (!hims_) hims_ = std::make_shared<HitImpulseListSource>(state_.options.hims);
  const TableStore* store = &store_;
  ScanResult result;
  try {
    result = CheckPlayers(input, [store](Edition e) { return store->Get(e); }, *hims_);
  } catch (const std::exception& e) {
    scan_covered_ = total;
    Error(QStringLiteral("Сообщение"), QString::fromLocal8Bit(e.what()));
    return;
  }
  scan_covered_ = total;
  if (result.status == ScanStatus::kFailed) {
    Error(QStringLiteral("Сообщение"), Qs(result.error));
    return;
  }
  if (result.marks.empty()) return;
  state_.log.suspect_marks.Append(result.marks);
  list_name_->viewport()->update();
  emit suspectMarksChanged();
}

// Saving needs both the load's permission and a built table that allows it.
void ShotsPage::OnPlayersChanged() {
  const LoadResult& load = state_.last_load;
  RefillListKeepingPlace(list_name_, load.list_name);
  nick_group_->setTitle(Qs(load.nick_caption));
  if (load.all_frags_enabled) all_->setEnabled(true);
  save_->setEnabled(!load.save_disabled && table_ && table_->save_enabled);
}

void ShotsPage::OnLogGrew(const FollowUpdate& update) {
  // New lines are scanned only while one of the two highlight options is on. The table grows only
  // when the update brought kill lines.
  if (state_.options.hlhit || state_.options.hlhim) ScanNewKillLines();
  if (update.first_new_kill < state_.log.kill_lines.size()) GrowFragTable(update.first_new_kill);
}

// Rebuilds the whole table for the shown nick and mode, keeping the selected row. A view that was
// scrolled to the end follows the new rows; any other position stays. Columns are not refitted.
void ShotsPage::GrowFragTable(std::size_t first_new_kill) {
  const std::string& nick = state_.frag_table_nick;
  if (!table_ || nick.empty()) return;
  // Only a table whose player shot or was shot in the new lines changes.
  if (nick != kAllPlayers) {
    bool touched = false;
    for (std::size_t i = first_new_kill; i < state_.log.kill_lines.size() && !touched; ++i)
      touched = state_.log.kill_lines[i].find(nick) != std::string_view::npos;
    if (!touched) return;
  }
  QScrollBar* bar = grid_->verticalScrollBar();
  const bool at_end = bar->value() >= bar->maximum();
  const int scroll = bar->value();
  const int row = FragRow();
  const std::shared_ptr<const WeaponTableFile> table = TableOfLog();
  table_ = std::make_shared<FragTable>(
      vigilog::BuildFragTable(state_.log, nick, state_.frag_mode, state_.options, table.get()));
  model_->SetTable(table_);
  save_->setEnabled(table_->save_enabled);
  if (row >= 0 && row < model_->rowCount()) {
    // Blocked, so the restored row does not reach the selection handlers.
    const QSignalBlocker block(grid_->selectionModel());
    grid_->selectRow(row);
  }
  if (at_end) {
    grid_->scrollToBottom();
  } else {
    bar->setValue(scroll);
  }
  emit fragTableBuilt();
}

// Finishes the shared snapshot and waits for the scan thread. It then delivers this page's posted
// events, so the batch and finish calls have run by the time it returns.
void ShotsPage::WaitForScan() {
  FinishJobSnapshot(state_);
  if (scan_job_) scan_job_->Wait();
  QCoreApplication::sendPostedEvents(this);
}

// ---- The signature jobs ----

void ShotsPage::ApplyBarUpdate(std::uint64_t generation, const BarUpdate& update) {
  // Redraws only when the bar accepted the update; stale generations are refused there.
  if (bar_.Apply(generation, update)) bar_widget_->Show(bar_.State());
}

// Both hooks are called on job threads and only post to this page.
SignatureJobHooks ShotsPage::SignatureHooks() {
  SignatureJobHooks hooks;
  hooks.on_bar = [this](std::uint64_t generation, const BarUpdate& update) {
    QMetaObject::invokeMethod(this, [this, generation, update] { ApplyBarUpdate(generation, update); },
                              Qt::QueuedConnection);
  };
  hooks.on_start_failure = [this](const std::string& caption, const std::string& text) {
    // Handed over without waiting: the page may be joining this job.
    QMetaObject::invokeMethod(this, [this, c = Qs(caption), t = Qs(text)] { Error(c, t); },
                              Qt::QueuedConnection);
  };
  return hooks;
}

void ShotsPage::StartVerification() {
  VerificationInput input;
  input.generation = state_.generation;
  input.current_log_path = PathFromUtf8(state_.log.current_log_path);
  input.signature_date = state_.log.signature_date;
  input.loaded_file = state_.log.file_stamp;
  // verification_job_ is a jthread. Assigning over a running one asks it to stop and waits for it
  // on this thread, which is why the start-failure hook must not wait for the page.
  verification_job_ = vigilog::StartVerification(std::move(input), SignatureHooks());
}

// ---- Selection handlers ----

std::optional<std::string> ShotsPage::ListNameSelected() const {
  const QList<QListWidgetItem*> selected = list_name_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  // The first selected item, as UTF-8, or nullopt with nothing selected.
  return selected.first()->text().toStdString();
}

int ShotsPage::ListNameSelectedRow() const {
  const QList<QListWidgetItem*> selected = list_name_->selectedItems();
  return selected.isEmpty() ? -1 : list_name_->row(selected.first());
}

// A negative row clears the selection. With signals blocked, no ListNameClick follows.
void ShotsPage::SelectListNameQuietly(int row) {
  const QSignalBlocker block(list_name_);
  list_name_->setCurrentRow(row);
  if (row < 0) list_name_->clearSelection();
  list_name_->viewport()->update();
}

void ShotsPage::ApplyFragButtons(const FragButtons& buttons) {
  killer_->setEnabled(buttons.killer);
  killed_->setEnabled(buttons.killed);
  all_->setEnabled(buttons.all);
}

// Returns whether a table of the still-selected nick was built. Both pages' data boxes are cleared
// first, so no earlier player's data stays shown.
bool ShotsPage::ListNameClick() {
  ClearIdentityText();
  if (peers_->dossier) peers_->dossier->ClearIdentityText();
  const std::optional<std::string> entry = ListNameSelected();
  if (!entry) return false;
  const int row = ListNameSelectedRow();
  // The entry counts as the all-players header only at row 0. Elsewhere the same text is treated
  // as a player.
  if (row == 0 && *entry == kAllPlayers) {
    if (AllPlayersDisablesSave(bar_.SignatureConfirmed())) save_->setEnabled(false);
    ApplyFragButtons(AllPlayersButtons(state_.log.kill_format));
    return false;
  }
  ApplyFragButtons(FragButtonRule(state_.log.kill_format));
  if (const auto row2 = ListName2IndexOf(row); row2 && peers_->dossier) {
    peers_->dossier->SelectListName2Quietly(*row2);
  }
  bool built = true;
  // Builds for the checked mode only if that mode is also enabled under the new button rule.
  // Otherwise no table is built.
  if (killer_->isEnabled() && killer_->isChecked()) {
    KillerFrags();
  } else if (killed_->isEnabled() && killed_->isChecked()) {
    KilledFrags();
  } else if (all_->isEnabled() && all_->isChecked()) {
    AllFrags();
  } else {
    built = false;
  }
  // This may select another entry in ListName, which is why the result is checked again below.
  if (peers_->dossier) peers_->dossier->ListName2Click();
  // The dossier selects its own player in ListName again; the table built
  // above is the one of the selection only when that is still the same nick.
  return built && ListNameSelected() == state_.frag_table_nick;
}

void ShotsPage::KillerFrags() {
  state_.frag_mode = FragMode::kKiller;
  killer_->setChecked(true);
  BuildFragTable(FragMode::kKiller);
}

void ShotsPage::KilledFrags() {
  state_.frag_mode = FragMode::kKilled;
  killed_->setChecked(true);
  BuildFragTable(FragMode::kKilled);
}

void ShotsPage::AllFrags() {
  state_.frag_mode = FragMode::kAll;
  all_->setChecked(true);
  BuildFragTable(FragMode::kAll);
}

// Builds synchronously on the interface thread. Progress is reported as the range 0 to lines - 1,
// then as full, then hidden. Both nicks in the state are set before the build, so the report and
// screenshots name this player.
void ShotsPage::BuildFragTable(FragMode mode) {
  const std::optional<std::string> nick = ListNameSelected();
  if (!nick) return;
  state_.frag_table_nick = *nick;
  state_.selected_nick = *nick;
  const int lines = static_cast<int>(state_.log.kill_lines.size());
  if (lines > 0) emit progressChanged(0, lines - 1, true);
  const std::shared_ptr<const WeaponTableFile> table = TableOfLog();
  auto built = std::make_shared<FragTable>(
      vigilog::BuildFragTable(state_.log, *nick, mode, state_.options, table.get()));
  table_ = std::move(built);
  model_->SetTable(table_);
  if (lines > 0) emit progressChanged(lines - 1, lines - 1, true);
  emit progressChanged(0, 0, false);
  save_->setEnabled(table_->save_enabled);
  grid_->FitColumns([this](int row, int col) { return model_->TextLength(row, col); });
  grid_->scrollToTop();
  emit fragTableBuilt();
}

// Does nothing when no enabled mode is checked.
void ShotsPage::RebuildFragTable() {
  if (killer_->isEnabled() && killer_->isChecked()) {
    KillerFrags();
  } else if (killed_->isEnabled() && killed_->isChecked()) {
    KilledFrags();
  } else if (all_->isEnabled() && all_->isChecked()) {
    AllFrags();
  }
}

// Returns -1 when the grid has no current cell.
int ShotsPage::FragRow() const { return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1; }

void ShotsPage::SetFragRow(int row) {
  if (row >= 0 && row < model_->rowCount()) {
    grid_->selectRow(row);
    grid_->scrollTo(model_->index(row, 0));
  }
}

// True both with no selection (-1) and with the header row 0.
bool ShotsPage::AllPlayersSelected() const { return ListNameSelectedRow() <= 0; }

void ShotsPage::ReselectAndRebuild() {
  // A table ListNameClick built is already the one of the current FragMode.
  if (!ListNameClick()) BuildFragTable(state_.frag_mode);
}

// ---- The player-data box ----

void ShotsPage::SetIdentityText(const std::vector<std::string>& lines) {
  ShowIdentityLines(data_box_, lines);
}

void ShotsPage::ClearIdentityText() { data_box_->clear(); }

// An empty box gives no lines; splitting an empty text would give one empty line.
std::vector<std::string> ShotsPage::IdentityLines() const {
  std::vector<std::string> lines;
  const QString text = data_box_->toPlainText();
  if (text.isEmpty()) return lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
  return lines;
}

// ---- Hints and menus ----

QString ShotsPage::HintOfRow(int row) const {
  // The hint text is passed through with carriage returns turned into newlines, so the tooltip
  // breaks its lines.
  if (!table_ || row < 0) return {};
  const std::shared_ptr<const WeaponTableFile> table = TableOfLog();
  QString hint = Qs(RowHint(*table_, static_cast<std::size_t>(row), state_.log.game_build, table.get()));
  hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return hint;
}

void ShotsPage::PreparePlayerMenu() {
  DossierPage* dossier = peers_->dossier;
  const std::optional<std::string> selected = ListNameSelected();
  std::optional<std::string_view> view;
  if (selected) view = *selected;
  // The menu state also depends on the dossier page's second list, because the copy action copies
  // that list's selection.
  ApplyMenuState(player_copy_, PlayerMenuState(view, dossier && dossier->ListName2HasEntries(),
                                               dossier && dossier->ListName2Selected().has_value()));
}

void ShotsPage::PrepareDataMenu() { PrepareDataBoxMenu(data_copy_, data_box_); }

void ShotsPage::PrepareShotsMenu() {
  ApplyMenuState(shots_copy_, ShotsMenuState(model_->Columns(), grid_->SelectedRows().size()));
}

// ---- Save ----

void ShotsPage::SaveReport() {
  // The signed-log type is offered only with a confirmed signature while killer frags are shown.
  const bool offered = bar_.SignatureConfirmed() && !killed_->isChecked() && !all_->isChecked();
  const ReportDialogSetup setup = ProposeReportDialog(state_.selected_nick, state_.options, ReportClockNow(), offered);
  SaveDialogRequest request;
  request.file_name = Qs(setup.file_name);
  request.filters = FilterCaptions(setup.filter);
  // The setup counts filters from 1 and the dialog from 0. For example, 1 preselects the first
  // filter.
  request.preselected = static_cast<int>(setup.preselected) - 1;
  const std::optional<SaveDialogAnswer> answer =
      run_save_dialog ? run_save_dialog(request) : RunFileDialog(this, request);
  if (!answer || answer->path.isEmpty()) return;
  // Clamped so that -1 from an unknown filter, or a too-high index, still maps to one of the four
  // types, 1 to 4.
  const auto type = static_cast<ReportType>(std::clamp(answer->filter_index, 0, 3) + 1);
  const std::string path = ReportPathForType(answer->path.toStdString(), type);

  // The signed log is written by a background job. It is kept in save_jobs_ so that the destructor
  // can stop and join it.
  if (type == ReportType::kSignedLog) {
    SaveVerificatedInput input;
    input.generation = bar_.Generation();
    input.current_log_path = PathFromUtf8(state_.log.current_log_path);
    input.selected_nick = state_.selected_nick;
    input.target_path = PathFromUtf8(path);
    input.status_before = bar_.State().status;
    input.date_before = bar_.State().date;
    ApplyBarUpdate(bar_.Generation(), BarUpdate{.progress_visible = true});
    save_jobs_.push_back(StartSaveVerificated(std::move(input), SignatureHooks()));
    return;
  }

  FragTable empty;  // Ctrl+S before any build: the grid's one empty cell
  empty.Add("");
  ReportContent content;
  content.nick = state_.selected_nick;
  content.table = table_ ? table_.get() : &empty;
  content.player_data = IdentityLines();
  // Chart images go only into an HTML report of one player's table.
  if (type == ReportType::kHtml && chart_images && table_ && table_->nick != kAllPlayers)
    content.chart_images = chart_images(table_->nick);
  const int rows = static_cast<int>(content.table->rows());
  // Progress roughly every hundredth row. For example, 2500 rows give step 25; 40 rows give step
  // 1.
  const int step = std::max(1, rows / 100);
  emit progressChanged(0, std::max(0, rows - 1), true);
  const RowProgress on_row = [this, rows, step](std::size_t row) {
    if (static_cast<int>(row) % step == 0) emit progressChanged(static_cast<int>(row), std::max(0, rows - 1), true);
  };
  std::string error;
  bool ok = false;
  switch (type) {
    case ReportType::kHtml: ok = WriteHtmlReport(path, content, &error, on_row); break;
    case ReportType::kWord: {
      std::string written;
      ok = WriteWordReport(path, content, &written, &error, on_row);
      break;
    }
    default: ok = WriteTextReport(path, content, &error, on_row); break;
  }
  emit progressChanged(0, 0, false);
  if (!ok) Error(window()->windowTitle(), Qs(error));
}

// ---- Screenshot ----

void ShotsPage::HideSelectionForSnapshot() {
  // Remembers the rows so that RestoreSelectionAfterSnapshot can select them again.
  snapshot_rows_ = grid_->SelectedRows();
  snapshot_hidden_ = true;
  grid_->clearSelection();
}

void ShotsPage::RestoreSelectionAfterSnapshot() {
  if (!snapshot_hidden_) return;
  snapshot_hidden_ = false;
  // The rows come back as one range from the first to the last remembered row. With nothing
  // remembered, or the table now shorter, the current cell moves to the top-left instead.
  if (!snapshot_rows_.empty() && snapshot_rows_.back() < model_->rowCount()) {
    grid_->selectionModel()->select(
        QItemSelection(model_->index(snapshot_rows_.front(), 0),
                       model_->index(snapshot_rows_.back(), model_->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    grid_->setCurrentIndex(model_->index(0, 0));
  }
}

// Each column counts its width plus one grid pixel, and each row 18 + 1 pixels. For example, three
// 100-pixel columns give 303 and ten rows give 190. Both are computed in 64 bits, then capped by
// the grid's size. The grab is one pixel smaller and drawn at (-1, -1), which drops its first
// pixel row and column and leaves the last ones white.
QImage ShotsPage::GrabFragTable() const {
  std::int64_t w = 0;
  for (int col = 0; col < model_->columnCount(); ++col) w += grid_->columnWidth(col) + 1;
  const std::int64_t h = static_cast<std::int64_t>(model_->rowCount()) * (RowGridView::kRowHeight + 1);
  const int width = static_cast<int>(std::min<std::int64_t>(w, grid_->width()));
  const int height = static_cast<int>(std::min<std::int64_t>(h, grid_->height()));
  QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  picture.fill(Qt::white);
  if (width > 1 && height > 1) {
    const QPixmap shot = grid_->grab(QRect(0, 0, width - 1, height - 1));
    QPainter p(&picture);
    p.drawPixmap(-1, -1, shot);
  }
  return picture;
}

void ShotsPage::TakeScreenshot() {
  // Repainted first, so a selection hidden on the button press is already gone from the window
  // that gets grabbed.
  window()->repaint();
  // No picture is taken before a table has been built.
  if (state_.frag_table_nick.empty()) return;
  QImage picture;
  if (state_.options.formscr) {
    const QRect frame = window()->frameGeometry();
    QScreen* screen = window()->screen();
    // With formscr the whole window frame is taken from the screen; the data lines are then not
    // added.
    if (screen) picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
  } else {
    picture = GrabFragTable();
    const std::vector<std::string> lines = IdentityLines();
    if (state_.options.printdata && !lines.empty()) {
      QFont font = QApplication::font();
      font.setPointSize(8);
      const QFontMetrics fm(font);
      // Each line grows the picture by one font height at the bottom. It widens the picture to the
      // text width + 2 when the text is wider than the picture.
      for (const std::string& line : ImprintLines(lines)) {
        const QString s = Qs(line);
        const int th = fm.height();
        const int tw = fm.horizontalAdvance(s);
        const int new_width = picture.width() < tw ? tw + 2 : picture.width();
        QImage grown(new_width, picture.height() + th, QImage::Format_RGB32);
        grown.fill(Qt::white);
        QPainter p(&grown);
        p.drawImage(0, 0, picture);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(1, grown.height() - th, tw + 1, th), Qt::AlignLeft | Qt::AlignTop, s);
        p.end();
        picture = grown;
      }
    }
  }
  const ScreenshotTarget target = ScreenshotTargetFor(state_.options, state_.log.current_log_path, state_.frag_table_nick);
  if (target.create_folder) {
    std::error_code ec;
    std::filesystem::create_directory(target.folder, ec);  // a failure shows as the write's
  }
  const QString path = PathText(target.file);
  QImageWriter writer(path, "png");
  // Nothing is opened, and the last path is not updated, when the PNG cannot be written.
  if (!writer.write(picture)) {
    Error(window()->windowTitle(), writer.errorString());
    return;
  }
  last_screenshot_path_ = path;
  // The folder and the file are each opened only if their option is on and an opener is set.
  if (state_.options.showfoldscr && open_url) open_url(QUrl::fromLocalFile(PathText(target.folder)));
  if (state_.options.showscr && open_url) open_url(QUrl::fromLocalFile(path));
}

// Does nothing when show_error is empty.
void ShotsPage::Error(const QString& title, const QString& text) {
  if (show_error) show_error(title, text);
}

}  // namespace vigilog::app
