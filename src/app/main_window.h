// The main window (TForm1): the six pages, the status bar with its three
// panels and progress bar, the commands that open and refresh logs, the tab
// rules, and the start-up and close sequences.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>

#include "app/app_state.h"
#include "log/log_follower.h"

class QAction;
class QDockWidget;
class QLabel;
class QProgressBar;
class QTabWidget;
class QToolButton;

namespace vigilog::app {

class ChartsPanel;
class ChatPage;
class DossierPage;
class FollowDriver;
class HelpPage;
class LogLoader;
class LogPage;
class SettingsPage;
class ShotsPage;
class SplashWindow;
class ValueLabel;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  enum Page {
    kShotsPage = 0,
    kDossierPage,
    kLogPage,
    kChatPage,
    kSettingsPage,
    kHelpPage
  };

  // Main window creation: reads options.ini and the tables of `config_dir`,
  // restores the geometry and builds the pages. The splash, when given,
  // shows the progress of the start-up load.
  explicit MainWindow(std::filesystem::path config_dir,
                      SplashWindow* splash = nullptr);
  ~MainWindow() override;

  // The auto-open of the start; run once, after construction and before the
  // window is shown. A log named on the command line is opened instead of
  // the server log and the recent file.
  void AutoOpen(const QString& command_line_log = QString());
  // The log named by the program's arguments (Qt's own options already
  // taken out): the first one that is not an option, as an absolute path
  // (a file:// address of a file manager too); empty when there is none.
  static QString CommandLineLog(const QStringList& arguments);
  // Closing asked from outside (a session logout, `kill`): questions still
  // open are cancelled, then the window closes as its close button does (so
  // options.ini keeps the log shown and the geometry); during a load, when
  // the load has ended.
  void CloseOnRequest();
  // The desktop session ends (Windows log-off or shutdown): the window closes
  // as on CloseOnRequest, and when it cannot close yet (a load is under way)
  // what its close writes to options.ini is written now, because the process
  // does not outlive the session.
  void EndSession();

  bool refresh_enabled() const { return log_opened_; }

  AppState& state() { return state_; }
  QTabWidget* pages() const { return pages_; }
  ShotsPage* shots_page() const { return shots_; }
  DossierPage* dossier_page() const { return dossier_; }
  LogPage* log_page() const { return log_page_; }
  ChatPage* chat_page() const { return chat_; }
  SettingsPage* settings_page() const { return settings_; }
  HelpPage* help_page() const { return help_; }
  // The "Графики" panel, in a dock beside the pages (hidden at the start).
  ChartsPanel* charts_panel() const { return charts_; }
  QDockWidget* charts_dock() const { return charts_dock_; }
  ValueLabel* path_panel() const { return path_panel_; }
  ValueLabel* edition_panel() const { return edition_panel_; }
  QToolButton* credit_panel() const { return credit_panel_; }
  QProgressBar* progress_bar() const { return progress_; }
  LogLoader* loader() const { return loader_; }
  // "Следить за логом": the open log is followed while the server writes it.
  QAction* follow_action() const { return follow_action_; }
  QLabel* follow_panel() const { return follow_panel_; }
  bool following() const { return follow_ != nullptr; }
  // Polls the followed log now instead of at the next notice or tick (tests).
  void PollFollowedLog();

  // The file dialog of the Open command, replaceable by tests, replaceable by
  // tests: shown with the filter list, the filter to start with and the folder
  // and name to propose; returns the chosen path (empty: cancelled) and the
  // filter chosen.
  struct OpenDialogRequest {
    QString folder;
    QString file_name;
    int filter_index = 0;
  };
  struct OpenDialogAnswer {
    QString path;
    int filter_index = 0;
  };
  std::function<OpenDialogAnswer(const OpenDialogRequest&)> run_open_dialog;
  // What the last Open command asked the dialog (for tests).
  const OpenDialogRequest& last_open_request() const {
    return last_open_request_;
  }

 public slots:
  // LoadNewLog: the open sequence. A file refused for its extension or that
  // cannot be read leaves the store, the views and the panels as they were.
  void LoadNewLog(const QString& path);
  // The Open command ("Открыть", Ctrl+O).
  void OpenCommand();
  // The refresh command ("Обновить", F5); does nothing before a log is open.
  void RefreshCommand();
  // Turns following of the open log on or off (the "Следить за логом" toggle).
  void SetFollowing(bool on);

 signals:
  // A load ended (successfully or not); for tests and the benchmark.
  void loadFinished(bool loaded);
  // A poll of the followed log changed something and the pages show it.
  void followUpdated();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Files dropped anywhere on the window open as logs, also over the
  // controls that take drops of their own (text boxes, fields). The
  // window's shortcuts win over a focused control's own keys, except where
  // the key would edit the text of a field (see KeyEditsText).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildStatusBar();
  void BuildPages();
  void FitTabCaptions();
  void BindShortcuts();
  void RestoreGeometry();
  void OnTabChosen(int index);
  // The request of a pass over `path` with the options in force; with
  // `keep_edition`, KillFormat and GameBuild of the store (a refresh, the
  // follower).
  LoadRequest PassRequest(const QString& path, bool keep_edition) const;
  // Runs the pass; returns whether a new store was taken.
  bool RunPass(const QString& path, const std::string& reselect_nick,
               bool open_sequence);
  EditionChoice AskEdition();
  void ShowProgress(double fraction);
  void SetProgressVisible(bool visible);
  void PlaceProgressBar();
  void OpenAuthorPage();
  // Following: a new follower for the store just loaded (or none), and what
  // a poll found, shown on every page.
  void RestartFollowing();
  void StopFollowing();
  // "Архив логов сервера": a keeper beside the follower when it is on.
  void StartKeeping();
  void OnFollowUpdate(const FollowUpdate& update);
  // A poll read the file again from its start: every page takes the new store
  // as after a refresh.
  void AdoptFollowedStore(const FollowUpdate& update);
  void SetFollowStatus(const QString& text);
  void FitPathPanel();
  // What closing writes to options.ini: geometry, colour mode, the log shown
  // and the settings (not the weapon tables).
  void WriteCloseState();
  // Where the Open dialog starts at its first use (without `defdir`).
  QString FirstOpenFolder() const;

  AppState state_;
  std::filesystem::path options_ini_;
  QPointer<SplashWindow> splash_;
  QTabWidget* pages_ = nullptr;
  ShotsPage* shots_ = nullptr;
  DossierPage* dossier_ = nullptr;
  LogPage* log_page_ = nullptr;
  ChatPage* chat_ = nullptr;
  SettingsPage* settings_ = nullptr;
  HelpPage* help_ = nullptr;
  ChartsPanel* charts_ = nullptr;
  QDockWidget* charts_dock_ = nullptr;
  ValueLabel* path_panel_ = nullptr;
  ValueLabel* edition_panel_ = nullptr;
  QToolButton* credit_panel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  LogLoader* loader_ = nullptr;
  QAction* follow_action_ = nullptr;
  QLabel* follow_panel_ = nullptr;
  FollowDriver* follow_ = nullptr;

  int active_page_ = kShotsPage;
  bool log_opened_ = false;
  bool close_after_load_ = false;
  bool first_show_done_ = false;
  bool closed_ = false;  // the close has written its state
  QString current_path_;  // CurrentLogPath as the window passed it
  // The Open dialog remembers its folder, file name and confirmed filter.
  QString open_folder_;
  QString open_file_name_;
  int open_filter_index_ = 0;
  OpenDialogRequest last_open_request_;
  QList<QKeySequence> shortcut_keys_;  // the keys BindShortcuts bound
  MainFormGeometry restored_geometry_;
};

}  // namespace vigilog::app
