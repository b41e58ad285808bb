// The main window: frame, start-up, close, opening and refreshing logs.
#include "app/main_window.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QDateTime>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "app/app_info.h"
#include "app/charts_panel.h"
#include "app/chat_page.h"
#include "app/dossier_page.h"
#include "app/edition_dialog.h"
#include "app/follow_driver.h"
#include "app/keep_panel.h"
#include "app/help_page.h"
#include "app/log_loader.h"
#include "app/log_page.h"
#include "app/log_view.h"
#include "app/options_panel.h"
#include "app/other_logs_section.h"
#include "app/qt_text.h"
#include "platform/paths.h"
#include "app/settings_page.h"
#include "app/shots_page.h"
#include "app/splash_window.h"
#include "app/value_label.h"
#include "settings/settings_store.h"
#include "tables/ini_file.h"

namespace vigilog::app {

namespace {

constexpr int kMinOuterWidth = 750;
constexpr int kMinOuterHeight = 540;
constexpr int kProgressRange = 1000;
// Memory beside the store, as a share of it, that the program needs for a
// loaded log: measured peak resident memory of the program on 1 GiB logs,
// with the scan and the dossier index run, against that of the CLI.
constexpr double kDesktopMemoryHeadroom = 1.0;

std::filesystem::path FsPath(const QString& path) {
  return std::filesystem::path(path.toStdU16String());
}

bool FileExists(const std::string& path) {
  return !path.empty() && QFileInfo(Qs(path)).isFile();
}

// Whether `key`, pressed in `focus`, would change the text of an editable
// field now: cut and delete with a selection, paste with text on the
// clipboard, undo and redo with something to undo or redo. Only then does
// the field keep a key that is also a shortcut of the window.
bool KeyEditsText(QWidget* focus, QKeyEvent* key) {
  QLineEdit* line = qobject_cast<QLineEdit*>(focus);
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
    line = spin->findChild<QLineEdit*>();
  }
  const bool cut = key->matches(QKeySequence::Cut);
  const bool paste = key->matches(QKeySequence::Paste);
  const bool undo = key->matches(QKeySequence::Undo);
  const bool redo = key->matches(QKeySequence::Redo);
  const bool clipboard_text = paste && !QApplication::clipboard()->text().isEmpty();
  if (line) {
    if (line->isReadOnly()) return false;
    return (cut && line->hasSelectedText()) || clipboard_text ||
           (undo && line->isUndoAvailable()) || (redo && line->isRedoAvailable());
  }
  if (auto* text = qobject_cast<QTextEdit*>(focus)) {
    if (text->isReadOnly()) return false;
    QTextDocument* doc = text->document();
    return (cut && text->textCursor().hasSelection()) || clipboard_text ||
           (undo && doc->isUndoAvailable()) || (redo && doc->isRedoAvailable());
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
    if (plain->isReadOnly()) return false;
    QTextDocument* doc = plain->document();
    return (cut && plain->textCursor().hasSelection()) || clipboard_text ||
           (undo && doc->isUndoAvailable()) || (redo && doc->isRedoAvailable());
  }
  return false;
}

}  // namespace

MainWindow::MainWindow(std::filesystem::path config_dir, SplashWindow* splash)
    : splash_(splash) {
  setObjectName("Form1");
  setWindowTitle(kMainWindowTitle);
  state_.config_dir = std::move(config_dir);
  options_ini_ = state_.config_dir / kOptionsFileName;
  loader_ = new LogLoader(this);
  loader_->choose_edition = [this] { return AskEdition(); };
  connect(loader_, &LogLoader::progress, this, &MainWindow::ShowProgress);

  RestoreGeometry();
  // The options in force before any page is built: the log view takes its
  // colour mode from them, the settings page shows them, as they are created.
  state_.options = ReadOptions(options_ini_);
  BuildPages();
  BuildStatusBar();
  settings_->LoadTables();
  settings_->FitTableColumns();
  setAcceptDrops(true);
  qApp->installEventFilter(this);
  settings_->SetChanged(false);
  BindShortcuts();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  // The pages hold a reference to state_, a member that would otherwise be
  // gone before QWidget's destructor deletes them.
  delete takeCentralWidget();
}

void MainWindow::RestoreGeometry() {
  restored_geometry_ = ReadMainForm(options_ini_);
  const MainFormGeometry& g = restored_geometry_;
  setMinimumSize(kMinOuterWidth, kMinOuterHeight);
  move(g.left, g.top);
  resize(std::max(g.width, kMinOuterWidth),
         std::max(g.height, kMinOuterHeight));
}

void MainWindow::BuildPages() {
  pages_ = new QTabWidget(this);
  pages_->setObjectName("PageControl1");
  // All six captions stay in view at the smallest window size, shortened when
  // the desktop's font is wider than the designed one.
  pages_->tabBar()->setUsesScrollButtons(false);
  pages_->setElideMode(Qt::ElideRight);
  shots_ = new ShotsPage(state_, pages_);
  dossier_ = new DossierPage(state_, pages_);
  log_page_ = new LogPage(state_, pages_);
  chat_ = new ChatPage(state_, pages_);
  settings_ = new SettingsPage(state_, pages_);
  help_ = new HelpPage(pages_);
  pages_->addTab(shots_, "Параметры выстрелов");
  pages_->addTab(dossier_, "Расширенные данные игроков");
  pages_->addTab(log_page_, "Просмотр оригинального лога");
  pages_->addTab(chat_, "Чат");
  pages_->addTab(settings_, "Настройки");
  pages_->addTab(help_, "Веб-справка");
  setCentralWidget(pages_);
  charts_ = AddChartsDock(this, state_, shots_, &charts_dock_);
  connect(dossier_, &DossierPage::indexBuilt, charts_, &ChartsPanel::OnDossierIndexBuilt);
  FitTabCaptions();
  connect(pages_, &QTabWidget::currentChanged, this, &MainWindow::OnTabChosen);
  connect(help_, &HelpPage::externalLinkRequested, this,
          [](const QUrl& url) { QDesktopServices::openUrl(url); });
  connect(shots_, &ShotsPage::openRequested, this, &MainWindow::OpenCommand);
  // "В других логах": the chosen log opens with the chosen player selected.
  connect(dossier_->other_logs(), &OtherLogsSection::openRequested, this,
          [this](const QString& path, const QString& nick) {
            const QString native = QDir::toNativeSeparators(path);
            LoadNewLog(native);
            if (current_path_ == native) dossier_->SelectPlayer(nick);
          });
  // The keeping follows its setting at once (a keeper of the new folder).
  connect(settings_->keep_panel(), &KeepPanel::changed, this, [this] {
    if (follow_) RestartFollowing();
  });
  connect(settings_->options_panel(), &OptionsPanel::himsEdited, shots_,
          &ShotsPage::PublishHitImpulseList);
  connect(shots_, &ShotsPage::refreshRequested, this,
          &MainWindow::RefreshCommand);

  // "Следить за логом": one toggle on the shots page's tool bar (after
  // "Обновить"), on the log page's and in the log view's menu.
  follow_action_ = new QAction(QStringLiteral("Следить за логом"), this);
  follow_action_->setObjectName("FollowAction");
  follow_action_->setCheckable(true);
  follow_action_->setEnabled(false);
  follow_action_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  follow_action_->setToolTip(
      QStringLiteral("Читать и проверять новые строки лога по мере их записи"));
  {
    QToolBar* bar = shots_->tool_bar();
    const QList<QAction*> actions = bar->actions();
    const qsizetype at = actions.indexOf(shots_->refresh_action());
    bar->insertAction(at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr,
                      follow_action_);
  }
  log_page_->tool_bar()->addSeparator();
  log_page_->tool_bar()->addAction(follow_action_);
  log_page_->view()->context_menu()->addSeparator();
  log_page_->view()->context_menu()->addAction(follow_action_);
  connect(follow_action_, &QAction::toggled, this, &MainWindow::SetFollowing);
  // The report and table builds of the page show their progress here too.
  connect(shots_, &ShotsPage::progressChanged, this,
          [this](int value, int maximum, bool visible) {
            progress_->setRange(0, std::max(1, maximum));
            progress_->setValue(value);
            PlaceProgressBar();
            progress_->setVisible(visible);
            if (visible) progress_->raise();
          });
}

void MainWindow::FitTabCaptions() {
  // The captions were laid out for Tahoma 8 point in an 800-pixel window; a
  // wider desktop font gets smaller on the tab bar (down to 7 points) before
  // the captions are shortened.
  constexpr int kDesignedTabBarWidth = 780;
  constexpr int kTabPadding = 24;  // frame and margins of one tab
  QTabBar* bar = pages_->tabBar();
  QFont font = bar->font();
  auto needed = [bar, &font] {
    const QFontMetrics metrics(font);
    int width = 0;
    for (int i = 0; i < bar->count(); ++i) {
      width += metrics.horizontalAdvance(bar->tabText(i)) + kTabPadding;
    }
    return width;
  };
  while (needed() > kDesignedTabBarWidth && font.pointSizeF() > 7.0) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  bar->setFont(font);
}

void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  bar->setSizeGripEnabled(false);
  // The log's path and the edition are elided when the panel is too narrow,
  // with the whole text as tooltip.
  path_panel_ = new ValueLabel(QString(), bar);
  path_panel_->SetElideMode(Qt::ElideMiddle);
  path_panel_->setObjectName("PathPanel");
  edition_panel_ = new ValueLabel(QString(), bar);
  edition_panel_->setObjectName("EditionPanel");
  edition_panel_->setFixedWidth(190);
  credit_panel_ = new QToolButton(bar);
  credit_panel_->setObjectName("CreditPanel");
  credit_panel_->setText(kAuthorCredit);
  credit_panel_->setToolTip(kAuthorUrl);
  credit_panel_->setAutoRaise(true);
  credit_panel_->setCursor(Qt::PointingHandCursor);
  connect(credit_panel_, &QToolButton::clicked, this,
          &MainWindow::OpenAuthorPage);
  // What following the log last saw; shown only while it follows.
  follow_panel_ = new QLabel(bar);
  follow_panel_->setObjectName("FollowPanel");
  follow_panel_->setFixedWidth(280);
  follow_panel_->hide();
  bar->addWidget(path_panel_);
  bar->addWidget(follow_panel_);
  bar->addWidget(edition_panel_);
  bar->addWidget(credit_panel_);

  // The progress bar lies over the status bar, right of the path panel, and
  // shows only while something is loaded or built.
  progress_ = new QProgressBar(bar);
  progress_->setObjectName("MainProgressBar");
  progress_->setTextVisible(false);
  progress_->setRange(0, kProgressRange);
  progress_->resize(184, 13);
  progress_->hide();
  PlaceProgressBar();
}

void MainWindow::BindShortcuts() {
  // Bound to the commands, not to the buttons, on every page of the window.
  auto bind = [this](const char* keys, auto command) {
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut_keys_ << shortcut->key();
    connect(shortcut, &QShortcut::activated, this, command);
  };
  bind("Ctrl+O", [this] { OpenCommand(); });
  bind("F5", [this] { RefreshCommand(); });
  bind("Ctrl+S", [this] { shots_->SaveReport(); });
  bind("Ctrl+F", [this] { log_page_->Find(); });
  bind("Ctrl+X", [this] { shots_->TakeScreenshot(); });
}

void MainWindow::AutoOpen(const QString& command_line_log) {
  if (!command_line_log.isEmpty()) {
    LoadNewLog(command_line_log);
    return;
  }
  if (state_.options.server && FileExists(state_.options.log)) {
    LoadNewLog(Qs(state_.options.log));
  }
  if (state_.options.recent && FileExists(state_.options.recentfile)) {
    LoadNewLog(Qs(state_.options.recentfile));
  }
}

QString MainWindow::CommandLineLog(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) continue;
    const QUrl url(argument);
    const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  }
  return QString();
}

void MainWindow::CloseOnRequest() {
  if (!loader_->busy()) {
    // The dialogs a command waits on (Open, Save, a message) are cancelled,
    // so that the command ends and the close below is the last word. The
    // edition question belongs to the load and is left to it.
    while (QWidget* modal = QApplication::activeModalWidget()) {
      if (modal == this) break;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
      if (QApplication::activeModalWidget() == modal) break;  // it stays up
    }
  }
  close();
}

void MainWindow::EndSession() {
  if (closed_) return;
  CloseOnRequest();
  if (!closed_) WriteCloseState();
}

void MainWindow::OpenAuthorPage() {
  QDesktopServices::openUrl(QUrl(kAuthorUrl));
}

// ---- Opening and refreshing ----

void MainWindow::LoadNewLog(const QString& path) {
  if (loader_->busy()) return;
  // The extension is checked before anything is reset, so a refused file
  // leaves the store, the views and the panels as they were.
  if (const std::optional<LoadResult> refusal =
          CheckLogExtension(FsPath(path))) {
    QMessageBox::information(this, Qs(refusal->message_title),
                             Qs(refusal->message));
    emit loadFinished(false);
    return;
  }
  if (!RunPass(path, std::string(), /*open_sequence=*/true)) {
    emit loadFinished(false);
    return;
  }
  current_path_ = path;
  log_opened_ = true;
  follow_action_->setEnabled(true);
  RestartFollowing();
  emit loadFinished(true);
}

void MainWindow::RefreshCommand() {
  if (!log_opened_ || loader_->busy()) return;
  state_.log.suspect_marks.clear();
  const int row = shots_->FragRow();
  if (!shots_->AllPlayersSelected()) {
    if (RunPass(current_path_, state_.selected_nick, /*open_sequence=*/false)) {
      shots_->ReselectAndRebuild();
    }
  } else {
    RunPass(current_path_, std::string(), /*open_sequence=*/false);
  }
  shots_->SetFragRow(row);
  // The new store is followed from where this pass ended.
  RestartFollowing();
  emit loadFinished(true);
}

LoadRequest MainWindow::PassRequest(const QString& path, bool keep_edition) const {
  LoadRequest request;
  request.path = FsPath(path);
  if (keep_edition) {
    // The refresh keeps KillFormat and GameBuild, so an edition chosen by
    // hand is neither asked for again nor changed.
    request.kill_format = state_.log.kill_format;
    request.game_build = state_.log.game_build;
    request.game_build_by_hand = state_.last_load.game_build_by_hand;
  }
  const Options& o = state_.options;
  request.edition = EditionSettings{o.showgame, o.defsoc, o.defcs, o.defcop};
  request.hlhit = o.hlhit;
  request.hlhim = o.hlhim;
  return request;
}

bool MainWindow::RunPass(const QString& path, const std::string& reselect_nick,
                         bool open_sequence) {
  // The follower belongs to the store this pass replaces; a new one starts
  // after it (or the old store is followed again when the pass fails).
  StopFollowing();
  LoadRequest request = PassRequest(path, /*keep_edition=*/!open_sequence);
  request.reselect_nick = reselect_nick;
  // The grids, the dossier index, the log view and the scan's marks take
  // about as much again as the store of a big log.
  request.memory_headroom = kDesktopMemoryHeadroom;

  // The panels show the file being read; they go back if it cannot be read.
  const QString old_path_text = path_panel_->value();
  const QString old_edition_text = edition_panel_->value();
  if (open_sequence) {
    path_panel_->SetValue(path);
    edition_panel_->SetValue(QString());
    // The grids lose the earlier log before the pass, so no old table
    // shows while a big log loads.
    shots_->OnOpenStarting();
    chat_->OnOpenStarting();
  }
  SetProgressVisible(true);
  LoadResult result = loader_->Run(std::move(request));
  SetProgressVisible(false);

  if (result.status != LoadStatus::kOk) {
    path_panel_->SetValue(old_path_text);
    edition_panel_->SetValue(old_edition_text);
    if (open_sequence) {
      // Nothing was read: the store is the earlier log's, and so are the grids.
      shots_->OnOpenFailed();
      chat_->OnOpenFailed();
    }
    if (result.status == LoadStatus::kWrongExtension) {
      QMessageBox::information(this, Qs(result.message_title),
                               Qs(result.message));
    } else if (result.status == LoadStatus::kReadError) {
      QMessageBox::critical(this, Qs(result.message_title), Qs(result.message));
    } else if (result.status == LoadStatus::kTooLarge) {
      QMessageBox::warning(this, Qs(result.message_title), Qs(result.message));
    }
    RestartFollowing();
    if (close_after_load_) QTimer::singleShot(0, this, &QWidget::close);
    return false;
  }

  if (open_sequence) {
    shots_->OnLogCleared();
    dossier_->OnLogCleared();
    log_page_->OnLogCleared();
    chat_->OnLogCleared();
    charts_->OnLogCleared();
  }
  AdoptLoad(state_, std::move(result));
  if (const auto& chosen = state_.last_load.new_edition_settings) {
    Options& options = state_.options;
    if (options.showgame != chosen->showgame ||
        options.defsoc != chosen->defsoc || options.defcs != chosen->defcs ||
        options.defcop != chosen->defcop) {
      options.showgame = chosen->showgame;
      options.defsoc = chosen->defsoc;
      options.defcs = chosen->defcs;
      options.defcop = chosen->defcop;
      settings_->OptionsChangedElsewhere();
    }
  }
  path_panel_->SetValue(path);
  edition_panel_->SetValue(Qs(state_.last_load.edition_text));
  shots_->OnLogLoaded();
  dossier_->OnLogLoaded();
  log_page_->OnLogLoaded();
  chat_->OnLogLoaded();
  charts_->OnLogLoaded();
  if (close_after_load_) QTimer::singleShot(0, this, &QWidget::close);
  return true;
}

// ---- Following the log ----

void MainWindow::SetFollowing(bool on) {
  if (follow_action_->isChecked() != on) {
    follow_action_->setChecked(on);  // comes back here through toggled
    return;
  }
  if (on && !log_opened_) {
    follow_action_->setChecked(false);
    return;
  }
  if (on) {
    RestartFollowing();
  } else {
    StopFollowing();
    follow_panel_->hide();
    FitPathPanel();
  }
}

void MainWindow::StopFollowing() {
  if (!follow_) return;
  follow_->Stop();
  follow_->deleteLater();
  follow_ = nullptr;
}

void MainWindow::RestartFollowing() {
  StopFollowing();
  if (!follow_action_->isChecked() || !log_opened_) return;
  // The request of a refresh: the edition of the store stays, a choice made
  // by hand too.
  LoadRequest request = PassRequest(current_path_, /*keep_edition=*/true);
  request.choose_edition = [this] { return AskEdition(); };
  follow_ = new FollowDriver(request, state_.log, state_.last_load.game_build_by_hand, this);
  follow_->paused = [this] { return loader_->busy(); };
  connect(follow_, &FollowDriver::polled, this, &MainWindow::OnFollowUpdate);
  StartKeeping();
  SetFollowStatus(QStringLiteral("Слежение: ждём новых строк"));
  follow_panel_->show();
  FitPathPanel();
}

void MainWindow::StartKeeping() {
  KeepPanel* panel = settings_->keep_panel();
  const KeepSettings& keep = panel->settings();
  if (!follow_ || !keep.on || keep.folder.empty()) {
    panel->ShowState(QString());
    return;
  }
  KeepRequest request;
  request.log = FsPath(current_path_);
  request.archive_dir = PathFromUtf8(keep.folder);
  // A poll copies a few megabytes at most: a big log's first copy is spread
  // over polls that leave the window responsive.
  request.max_copy = std::uint64_t{8} << 20;
  follow_->SetKeeper(std::make_unique<LogKeeper>(std::move(request)));
  connect(follow_, &FollowDriver::kept, this, [this, panel](const std::vector<KeepEvent>& events) {
    for (const KeepEvent& e : events) {
      const QString archive = Qs(PathToUtf8(e.archive));
      switch (e.kind) {
        case KeepEventKind::kStarted:
        case KeepEventKind::kGrew:
          panel->ShowState(QStringLiteral("Архив сессии: %1 (%2 байт)").arg(archive).arg(e.bytes));
          break;
        case KeepEventKind::kSessionClosed:
          panel->ShowState(QStringLiteral("Сессия сохранена: %1 (%2 байт)").arg(archive).arg(e.bytes));
          break;
        case KeepEventKind::kError:
        case KeepEventKind::kRefused:
          panel->ShowState(Qs(e.message));
          SetFollowStatus(QStringLiteral("Архив: ") + Qs(e.message));
          break;
      }
    }
  });
  panel->ShowState(QStringLiteral("Архив: %1").arg(Qs(keep.folder)));
}

void MainWindow::PollFollowedLog() {
  if (follow_) follow_->PollNow();
}

void MainWindow::SetFollowStatus(const QString& text) {
  follow_panel_->setText(text);
  follow_panel_->setToolTip(text);
}

void MainWindow::OnFollowUpdate(const FollowUpdate& update) {
  const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
  switch (update.kind) {
    case FollowKind::kNothingNew:
      return;
    case FollowKind::kFileMissing:
      SetFollowStatus(QStringLiteral("Слежение: файла нет, ждём (%1)").arg(now));
      return;
    case FollowKind::kReadError:
      SetFollowStatus(QStringLiteral("Слежение: ") + Qs(update.message));
      return;
    case FollowKind::kReread:
    case FollowKind::kRestarted:
      AdoptFollowedStore(update);
      SetFollowStatus(update.kind == FollowKind::kRestarted
                          ? QStringLiteral("%1 (%2)").arg(Qs(update.message), now)
                          : QStringLiteral("Последняя строка: %1").arg(now));
      emit followUpdated();
      return;
    case FollowKind::kAppended:
      break;
  }
  if (update.game_build_changed ||
      (update.kill_format_changed && update.first_new_kill > 0)) {
    // Another weapon table, or another kill-line dialect, judges the log
    // now: the lines judged before are judged again, every page starts again.
    AdoptFollowedStore(update);
  } else {
    if (update.moved || update.player_names_changed || update.kill_format_changed) {
      // The lists' entries point into the store: taken again.
      const std::optional<std::string> selected = shots_->ListNameSelected();
      FillPlayerLists(state_.log, selected ? *selected : std::string(), state_.last_load);
      shots_->OnPlayersChanged();
      dossier_->OnPlayersChanged();
    }
    shots_->OnLogGrew(update);
    dossier_->OnLogGrew(update);
    log_page_->OnLogGrew();
    chat_->OnLogGrew(update.first_new_chat);
  }
  const std::size_t lines = state_.log.buffer ? state_.log.buffer->LineCount() : 0;
  if (update.rewritten) {
    // A flush of a server that keeps its lines in memory.
    SetFollowStatus(QStringLiteral("Сервер записал лог: +%1 строк (%2)")
                        .arg(lines - std::min(lines, update.first_new_line))
                        .arg(now));
  } else if (update.first_new_line < lines) {
    SetFollowStatus(QStringLiteral("Последняя строка: %1").arg(now));
  }
  emit followUpdated();
}

void MainWindow::AdoptFollowedStore(const FollowUpdate& update) {
  const std::optional<std::string> selected = shots_->ListNameSelected();
  const bool all_selected = shots_->AllPlayersSelected();
  const int row = shots_->FragRow();
  LoadResult& load = state_.last_load;
  FillPlayerLists(state_.log, selected && !all_selected ? *selected : std::string(), load);
  load.game_build_by_hand = follow_->game_build_by_hand();
  if (!update.edition_text.empty()) load.edition_text = update.edition_text;
  load.start_verification = state_.log.signed_log;
  load.start_scan = state_.options.hlhit || state_.options.hlhim;
  state_.frag_table_nick.clear();
  state_.dossier_nick.clear();
  // The scan judges every line again; the table and the report of the lines
  // before are gone (a player of a new session may have none).
  state_.log.suspect_marks.clear();
  ++state_.generation;
  edition_panel_->SetValue(Qs(load.edition_text));
  shots_->OnLogCleared();
  log_page_->OnLogCleared();
  chat_->OnLogCleared();
  shots_->OnLogLoaded();
  dossier_->OnLogLoaded();
  log_page_->OnLogLoaded();
  chat_->OnLogLoaded();
  charts_->OnLogLoaded();
  if (selected && !all_selected && load.list_name_selected > 0) {
    shots_->ReselectAndRebuild();
    shots_->SetFragRow(row);
  }
}

EditionChoice MainWindow::AskEdition() {
  edition_panel_->SetValue(Qs(EditionText(0, false)));
  EditionDialog dialog(isVisible() ? this : nullptr);
  connect(&dialog, &EditionDialog::editionSelected, this, [this](int build) {
    edition_panel_->SetValue(Qs(EditionText(build, true)));
  });
  return dialog.Ask();
}

void MainWindow::OpenCommand() {
  if (loader_->busy()) return;
  if (state_.options.defdir) {
    open_file_name_.clear();
    open_folder_ = Qs(state_.options.dir);
  }
  // Until a file has been confirmed in it, the dialog starts where the logs
  // are: the folder of the log shown (or of the last session's), else the
  // user's home; never the process's working folder.
  const QString folder = open_folder_.isEmpty() ? FirstOpenFolder() : open_folder_;
  last_open_request_ =
      OpenDialogRequest{folder, open_file_name_, open_filter_index_};
  OpenDialogAnswer answer;
  if (run_open_dialog) {
    answer = run_open_dialog(last_open_request_);
  } else {
    const QStringList filters = {"Файл лога (*.log)", "Текстовый файл (*.txt)"};
    QFileDialog dialog(this, "Открыть");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(open_filter_index_, filters.first()));
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (!open_file_name_.isEmpty()) dialog.selectFile(open_file_name_);
    if (dialog.exec() == QDialog::Accepted &&
        !dialog.selectedFiles().isEmpty()) {
      answer.path = dialog.selectedFiles().first();
      answer.filter_index =
          std::max<int>(0, filters.indexOf(dialog.selectedNameFilter()));
    }
  }
  if (answer.path.isEmpty()) {
    // A cancelled dialog starts with the first filter next time.
    open_filter_index_ = 0;
    return;
  }
  open_filter_index_ = answer.filter_index;
  const QFileInfo chosen(answer.path);
  open_folder_ = chosen.absolutePath();
  open_file_name_ = chosen.absoluteFilePath();
  LoadNewLog(QDir::toNativeSeparators(chosen.absoluteFilePath()));
}

QString MainWindow::FirstOpenFolder() const {
  for (const QString& log : {current_path_, Qs(state_.options.recentfile)}) {
    if (log.isEmpty()) continue;
    const QFileInfo file(log);
    if (file.absoluteDir().exists()) return file.absolutePath();
  }
  return QDir::homePath();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  event->acceptProposedAction();
  // Only the first file counts; the drop is released to the shell before the
  // load starts.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  const QString path = QDir::toNativeSeparators(urls.first().toLocalFile());
  QTimer::singleShot(0, this, [this, path] { LoadNewLog(path); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::ShortcutOverride) {
    // A focused control asks to keep a key before the window's shortcuts
    // see it; a text field asks for every editing key (Ctrl+X among them)
    // even when it has nothing to cut. The window's shortcut wins unless
    // the key would really edit the field's text.
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (!widget || !focus || focus->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    if (!shortcut_keys_.contains(pressed) || KeyEditsText(focus, key)) {
      return false;
    }
    event->ignore();  // not overridden: the shortcut runs
    return true;
  }
  if (type != QEvent::DragEnter && type != QEvent::DragMove &&
      type != QEvent::Drop) {
    return QMainWindow::eventFilter(watched, event);
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget == this || widget->window() != this) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  if (!drop->mimeData()->hasUrls()) return false;
  if (type == QEvent::Drop) {
    dropEvent(drop);
  } else {
    drop->acceptProposedAction();
  }
  return true;
}

// ---- Progress ----

void MainWindow::SetProgressVisible(bool visible) {
  progress_->setRange(0, kProgressRange);
  progress_->setValue(0);
  PlaceProgressBar();
  progress_->setVisible(visible);
  if (visible) progress_->raise();
  if (splash_ && splash_->isVisible()) {
    splash_->progress_bar()->setRange(0, kProgressRange);
    splash_->progress_bar()->setValue(visible ? 0 : kProgressRange);
  }
}

void MainWindow::ShowProgress(double fraction) {
  const int value = static_cast<int>(fraction * kProgressRange);
  progress_->setValue(value);
  if (splash_ && splash_->isVisible()) splash_->progress_bar()->setValue(value);
}

void MainWindow::PlaceProgressBar() {
  if (!progress_ || !path_panel_) return;
  const int x = path_panel_->x() + path_panel_->width() + 4;
  progress_->move(
      x, std::max(0, (statusBar()->height() - progress_->height()) / 2));
}

// ---- Window events ----

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FitPathPanel();
  PlaceProgressBar();
}

void MainWindow::FitPathPanel() {
  const int follow = follow_panel_ && follow_panel_->isVisible() ? follow_panel_->width() + 6 : 0;
  path_panel_->setFixedWidth(std::max(0, frameGeometry().width() - 370 - follow));
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (first_show_done_) return;
  first_show_done_ = true;
  if (splash_) {
    splash_->close();
    splash_->deleteLater();
  }
  // The stored size is the outer size; the frame is known only now.
  QTimer::singleShot(0, this, [this] {
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0) return;
    setMinimumSize(kMinOuterWidth - frame.width(),
                   kMinOuterHeight - frame.height());
    resize(
        std::max(restored_geometry_.width, kMinOuterWidth) - frame.width(),
        std::max(restored_geometry_.height, kMinOuterHeight) - frame.height());
  });
}

void MainWindow::OnTabChosen(int index) {
  const int left = active_page_;
  active_page_ = index;
  if (index != kSettingsPage && left == kSettingsPage)
    settings_->SaveOptions(/*with_tables=*/false);
  switch (index) {
    case kShotsPage:
      if (state_.frag_table_nick != state_.dossier_nick)
        shots_->RebuildFragTable();
      break;
    case kDossierPage:
      dossier_->RebuildDossier();
      break;
    case kHelpPage:
      help_->ShowHomeIfEmpty();
      break;
    default:
      break;
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (loader_->busy()) {
    // The pass cannot be left half done; the window closes when it ends.
    close_after_load_ = true;
    event->ignore();
    return;
  }
  WriteCloseState();
  closed_ = true;
  event->accept();
}

void MainWindow::WriteCloseState() {
  const QRect outer = frameGeometry();
  MainFormGeometry geometry;
  geometry.left = outer.left();
  geometry.top = outer.top();
  geometry.width = outer.width();
  geometry.height = outer.height();
  state_.options.asconsole = log_page_->ConsoleMode();
  state_.options.recentfile = path_panel_->value().toStdString();
  try {
    WriteOnClose(options_ini_, geometry, state_.options);
  } catch (const IniWriteError& error) {
    QMessageBox::critical(this, QString(), Qs(error.what()));
  }
}

}  // namespace vigilog::app
