// Page "Чат" of the main window: the chat grid, built from ChatLines when the
// page is shown, and its copy menu.
#pragma once

#include <QFont>
#include <QWidget>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "output/chat.h"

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
  ~ChatPage() override;

  // A log with more chat lines than this has its rows built on a thread of
  // its own, from the load on, so that neither the open nor the first
  // showing of the page stalls the window; a smaller one is built when the
  // page is shown, at once.
  static constexpr std::size_t kBackgroundLines = 20000;
  void set_background_lines(std::size_t lines) { background_lines_ = lines; }
  // Rows are being built in the background for the current load.
  bool building() const { return pending_; }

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

  // BuildChatGrid: fills the grid from ChatLines while it holds no messages
  // (for a big chat: with the rows of the background build, when they are
  // there).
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
  // The rows of a background build were put in the grid.
  void rowsBuilt();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Starts the background build of the current load's rows, unless one runs.
  void StartRowsBuild();
  void OnRowsBuilt(std::uint64_t generation, std::size_t lines, std::vector<ChatRow> rows);
  // The build running is forgotten: its rows will be dropped.
  void DropRowsBuild() { pending_ = false; }

  AppState& state_;
  std::size_t background_lines_ = kBackgroundLines;
  // A background build for `pending_generation_` runs over its first
  // `pending_lines_` chat lines; lines appended meanwhile are added when its
  // rows come.
  bool pending_ = false;
  std::uint64_t pending_generation_ = 0;
  std::size_t pending_lines_ = 0;
  // Builds under way or ended (with their flag of having ended); the ended
  // ones are joined at the next start, the others when the page goes.
  std::vector<std::pair<std::jthread, std::shared_ptr<std::atomic<bool>>>> builds_;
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
