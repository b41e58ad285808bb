// Page "Чат" of the main window: the chat grid, built from ChatLines when the
// page is shown, and its copy menu.
#pragma once

#include <QFont>
#include <QWidget>

#include <vector>

#include "app/app_state.h"

class QAction;
class QMenu;
class QStyle;

namespace vigilog::app {

class ChatModel;
class RowGridView;

class ChatPage : public QWidget {
  Q_OBJECT
 public:
  ChatPage(AppState& state, QWidget* parent = nullptr);

  // A new log was loaded into state.log (generation already bumped). A grid
  // that holds messages keeps them (the refresh does not empty it).
  void OnLogLoaded();
  // Following the log: chat lines from `first_new` on were appended. A grid
  // already built gets their rows, scrolling on when it showed the last one.
  void OnLogGrew(std::size_t first_new);
  // The open sequence emptied the views before a new load.
  void OnLogCleared();
  // The open sequence is about to run its pass: the grid shows nothing of
  // the earlier log meanwhile. OnOpenFailed gives it back when the pass
  // read nothing (the store is still the earlier log's).
  void OnOpenStarting();
  void OnOpenFailed();

  // BuildChatGrid: fills the grid from ChatLines while it holds no messages.
  void BuildChatGrid();

  ChatModel* model() const { return model_; }
  RowGridView* grid() const { return grid_; }
  QMenu* context_menu() const { return menu_; }
  QAction* copy_action() const { return copy_action_; }
  // CopyGridSelection of the chat grid.
  void CopySelectedRows();

 signals:
  // The main progress bar of the status bar.
  void progressChanged(int value, int maximum, bool visible);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  AppState& state_;
  ChatModel* model_;
  RowGridView* grid_;
  QMenu* menu_;
  QAction* copy_action_;
  // Column widths fitted to the current rows in `fitted_font_` and
  // `fitted_style_`; empty once the model is reset. Showing the page again
  // re-applies them instead of measuring every row anew.
  std::vector<int> fitted_widths_;
  QFont fitted_font_;
  const QStyle* fitted_style_ = nullptr;
};

}  // namespace vigilog::app
