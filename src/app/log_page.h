// Page "Просмотр оригинального лога" of the main window: the tool bar with
// "Цвета как в консоли" and "Поиск", and the view of the whole log.
#pragma once

#include <QWidget>

#include "app/app_state.h"

class QAction;
class QToolBar;

namespace vigilog::app {

class FindDialog;
class LogView;

class LogPage : public QWidget {
  Q_OBJECT
 public:
  LogPage(AppState& state, QWidget* parent = nullptr);

  // A new log was loaded into state.log (generation already bumped).
  void OnLogLoaded();
  // Following the log: the store's text grew; the view shows the new lines.
  void OnLogGrew();
  // The open sequence emptied the views before a new load.
  void OnLogCleared();

  // SetLogViewColourMode: the toggle's state and the view's colours (also at
  // start-up with the restored `asconsole`; kept in state.options.asconsole).
  void SetConsoleMode(bool console);
  bool ConsoleMode() const;

  LogView* view() const { return view_; }
  QToolBar* tool_bar() const { return tool_bar_; }
  FindDialog* find_dialog() const { return find_dialog_; }
  QAction* console_action() const { return console_action_; }
  QAction* find_action() const { return find_action_; }

  // Moves the find dialog off the found line (or, with no room on the
  // screen, scrolls the line out from under it).
  void KeepFoundLineClear();

 public slots:
  // FindInLogView: opens the find dialog when this page is shown and the view
  // holds text; the selection becomes the search text.
  void Find();

 signals:
  // The message box of a find that found nothing is up (for tests and the window).
  void findFailed(const QString& text);

 private:
  void OnFindFinished(bool found);

  AppState& state_;
  QToolBar* tool_bar_;
  QAction* console_action_;
  QAction* find_action_;
  LogView* view_;
  FindDialog* find_dialog_;
  bool reload_pending_ = true;  // the next load fills the view (a refresh does not)
  QString last_needle_;
};

}  // namespace vigilog::app
