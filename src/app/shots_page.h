// Page "Параметры выстрелов" of the main window: the tool bar, the player list
// ListName with the scan's progress bar, the FragTable grid with its hints,
// the verification bar and the player-data box; the Save and Snapshot commands.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "log/log_follower.h"
#include "output/report_name.h"
#include "players/list_marks.h"
#include "shots/check_players.h"
#include "signing/signature_jobs.h"
#include "signing/verification_bar.h"
#include "tables/table_store.h"

class QAction;
class QActionGroup;
class QGroupBox;
class QListWidget;
class QMenu;
class QProgressBar;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace vigilog::app {

class FragGridView;
class FragTableModel;
class VerificationBarWidget;
struct PagePeers;

// What the save dialog is asked and what it answered.
struct SaveDialogRequest {
  QString file_name;
  QStringList filters;  // "Веб-страница (*.html)", ...
  int preselected = 0;  // index into `filters`
};
struct SaveDialogAnswer {
  QString path;
  int filter_index = 0;  // index into `filters`: the type is index + 1
};

class ShotsPage : public QWidget {
  Q_OBJECT
 public:
  ShotsPage(AppState& state, QWidget* parent = nullptr);
  ~ShotsPage() override;

  // A new log was loaded into state.log (generation already bumped).
  void OnLogLoaded();
  // The open sequence emptied the views before a new load.
  void OnLogCleared();
  // Following the log: the player list was filled again in state.last_load
  // (new names in their place); the selection and the first entry in sight
  // stay.
  void OnPlayersChanged();
  // Following the log: lines were appended to the store. The new shots are
  // scanned (after the running scan, when there is one), and the FragTable
  // shown grows when its player has new shots.
  void OnLogGrew(const FollowUpdate& update);
  // The open sequence is about to run its pass: the grid shows nothing of
  // the earlier log meanwhile. OnOpenFailed shows the table again, on the
  // same row, when the pass read nothing.
  void OnOpenStarting();
  void OnOpenFailed();

  // BuildFragTable(mode) for the selected ListName entry.
  void BuildFragTable(FragMode mode);
  // The mode commands: set FragMode, press the button, build.
  void KillerFrags();
  void KilledFrags();
  void AllFrags();
  // ListNameClick. True when it built the FragTable of the entry it leaves
  // selected.
  bool ListNameClick();
  // The frag-button rule's result on the three mode buttons.
  void ApplyFragButtons(const FragButtons& buttons);
  // Selects entry `row` of ListName (-1: none) without running its handler.
  void SelectListNameQuietly(int row);
  std::optional<std::string> ListNameSelected() const;
  int ListNameSelectedRow() const;
  // The player-data box RichEdit1.
  void SetIdentityText(const std::vector<std::string>& lines);
  void ClearIdentityText();
  std::vector<std::string> IdentityLines() const;
  bool SignatureConfirmed() const { return bar_.SignatureConfirmed(); }

  // Widgets, for the main window's layout rules and for tests.
  QToolBar* tool_bar() const { return tool_bar_; }
  QAction* open_action() const { return open_; }
  QAction* refresh_action() const { return refresh_; }
  QAction* save_action() const { return save_; }
  QAction* killer_action() const { return killer_; }
  QAction* killed_action() const { return killed_; }
  QAction* all_action() const { return all_; }
  QAction* snapshot_action() const { return snapshot_; }
  QGroupBox* nick_group() const { return nick_group_; }
  QListWidget* list_name() const { return list_name_; }
  QProgressBar* scan_progress() const { return scan_progress_; }
  FragGridView* grid() const { return grid_; }
  FragTableModel* model() const { return model_; }
  VerificationBarWidget* bar_widget() const { return bar_widget_; }
  QTextEdit* data_box() const { return data_box_; }
  QMenu* player_menu() const { return player_menu_; }
  QAction* player_copy_action() const { return player_copy_; }
  QMenu* data_menu() const { return data_menu_; }
  QAction* data_copy_action() const { return data_copy_; }
  QMenu* shots_menu() const { return shots_menu_; }
  QAction* shots_copy_action() const { return shots_copy_; }
  // The menus as they would open now (their rules applied).
  void PreparePlayerMenu();
  void PrepareDataMenu();
  void PrepareShotsMenu();

  // Applies a signature job's change to the bar (drops a stale one).
  void ApplyBarUpdate(std::uint64_t generation, const BarUpdate& update);
  // Waits for the running scan (tests).
  void WaitForScan();

  // Replaceable for tests: the save dialog (nullopt: cancelled), the desktop's
  // "open" action, and the message boxes (title, text).
  std::function<std::optional<SaveDialogAnswer>(const SaveDialogRequest&)> run_save_dialog;
  std::function<void(const QUrl&)> open_url;
  std::function<void(const QString&, const QString&)> show_error;
  // The charts of a player for the web page (image addresses), given by the
  // charts panel; none while it is not set or its index is not ready.
  std::function<std::vector<std::string>(const std::string& nick)> chart_images;
  // The last picture TakeScreenshot saved (tests).
  QString last_screenshot_path() const { return last_screenshot_path_; }

 public slots:
  // ExportReport (the button and Ctrl+S).
  void SaveReport();
  // TakeScreenshot (the button and Ctrl+X).
  void TakeScreenshot();
  // The refresh: the grid's current row, whether the header entry is selected,
  // and ListNameClick followed by a build in the current FragMode.
  int FragRow() const;
  void SetFragRow(int row);
  bool AllPlayersSelected() const;
  void ReselectAndRebuild();
  // Page 0 shown again after the dossier moved: the pressed, enabled mode again.
  void RebuildFragTable();
  // The HitImpulse list changed: a running scan judges the shots it has not
  // examined yet with the new list.
  void PublishHitImpulseList();

 signals:
  void openRequested();
  void refreshRequested();
  // The main progress bar of the status bar.
  void progressChanged(int value, int maximum, bool visible);
  // The scan added marks or ended; the lists repaint.
  void suspectMarksChanged();
  // A FragTable was built and shown (the charts follow its player).
  void fragTableBuilt();

 private:
  void BuildUi();
  void StartScan();
  // The scan's job over the load's snapshot (StartScan's second half).
  void LaunchScan(std::shared_ptr<const ParsedLog> snapshot);
  void StartVerification();
  // Bar changes and start failures of a signature job, handed to this thread.
  SignatureJobHooks SignatureHooks();
  // A batch of the scan: how far it got, and the counts per nick of the
  // marks it found so far (the marks come into the store at its end).
  void OnScanBatch(std::uint64_t generation, std::size_t examined, SuspectMarkCounts counts,
                   std::size_t marks);
  void OnScanFinished(ScanResult result);
  // Scans the kill lines the scan has not seen yet, on this thread (a poll
  // brings a few at a time), and adds their marks.
  void ScanNewKillLines();
  void GrowFragTable(std::size_t first_new_kill);
  std::shared_ptr<const WeaponTableFile> TableOfLog() const;
  QString HintOfRow(int row) const;
  void HideSelectionForSnapshot();
  void RestoreSelectionAfterSnapshot();
  QImage GrabFragTable() const;
  void Error(const QString& title, const QString& text);

  AppState& state_;
  std::shared_ptr<PagePeers> peers_;
  TableStore store_;
  QToolBar* tool_bar_ = nullptr;
  QAction* open_ = nullptr;
  QAction* refresh_ = nullptr;
  QAction* save_ = nullptr;
  QAction* killer_ = nullptr;
  QAction* killed_ = nullptr;
  QAction* all_ = nullptr;
  QAction* snapshot_ = nullptr;
  QActionGroup* modes_ = nullptr;
  QGroupBox* nick_group_ = nullptr;
  QListWidget* list_name_ = nullptr;
  QProgressBar* scan_progress_ = nullptr;
  FragGridView* grid_ = nullptr;
  FragTableModel* model_ = nullptr;
  std::shared_ptr<const FragTable> table_;
  VerificationBarWidget* bar_widget_ = nullptr;
  VerificationBar bar_;
  QTextEdit* data_box_ = nullptr;
  QMenu* player_menu_ = nullptr;
  QAction* player_copy_ = nullptr;
  QMenu* data_menu_ = nullptr;
  QAction* data_copy_ = nullptr;
  QMenu* shots_menu_ = nullptr;
  QAction* shots_copy_ = nullptr;

  std::shared_ptr<HitImpulseListSource> hims_;
  std::unique_ptr<CheckPlayersJob> scan_job_;
  bool scan_running_ = false;      // the job of this load has not ended
  bool scan_completed_ = false;    // it examined every line it was given
  std::size_t scan_covered_ = 0;   // kill lines the marks stand for
  std::jthread verification_job_;
  std::vector<std::jthread> save_jobs_;

  int row_before_open_ = -1;  // the grid's current row while an open runs
  int scroll_before_open_ = 0;
  std::vector<int> snapshot_rows_;  // the selection hidden while "Снимок" is down
  bool snapshot_hidden_ = false;
  QString last_screenshot_path_;
};

}  // namespace vigilog::app
