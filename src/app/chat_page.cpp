#include "app/chat_page.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>
#include <tuple>
#include <utility>

#include "app/chat_model.h"
#include "app/copy_menu.h"
#include "app/qt_text.h"
#include "app/row_grid_view.h"
#include "output/copy_texts.h"

namespace vigilog::app {

ChatPage::ChatPage(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  model_ = new ChatModel(this);
  grid_ = new RowGridView(this);
  grid_->setModel(model_);
  // The model changes its rows only by a reset.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { fitted_widths_.clear(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_);

  std::tie(menu_, copy_action_) = AddCopyMenu(this, grid_, QStringLiteral("Копировать"));
  copy_action_->setVisible(false);
  connect(copy_action_, &QAction::triggered, this, &ChatPage::CopySelectedRows);
}

// A build under way ends before the page it reports to goes.
ChatPage::~ChatPage() = default;

void ChatPage::OnLogLoaded() {
  // A big chat is built now, in the background, so that it is there when
  // the page is opened.
  if (state_.log.chat_lines.size() > background_lines_ && !model_->HasMessages()) StartRowsBuild();
  // A log opened while this page is up is shown at once.
  if (isVisible()) BuildChatGrid();
}

void ChatPage::StartRowsBuild() {
  if (pending_ && pending_generation_ == state_.generation) return;
  pending_ = true;
  pending_generation_ = state_.generation;
  pending_lines_ = state_.log.chat_lines.size();
  std::erase_if(builds_, [](const auto& build) { return build.second->load(); });
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The build reads its own copy of the views; `buffer` keeps their text.
  std::jthread build([this, done, generation = state_.generation, buffer = state_.log.buffer,
                      lines = state_.log.chat_lines] {
    std::vector<ChatRow> rows = BuildChatRows(lines);
    QMetaObject::invokeMethod(
        this,
        [this, generation, count = lines.size(), rows = std::move(rows)]() mutable {
          OnRowsBuilt(generation, count, std::move(rows));
        },
        Qt::QueuedConnection);
    done->store(true);
  });
  builds_.emplace_back(std::move(build), std::move(done));
}

void ChatPage::OnRowsBuilt(std::uint64_t generation, std::size_t lines, std::vector<ChatRow> rows) {
  if (!pending_ || generation != pending_generation_ || generation != state_.generation) return;
  pending_ = false;
  if (model_->HasMessages()) return;
  // Lines a followed log got while the rows were built.
  const auto& all = state_.log.chat_lines;
  if (lines < all.size()) {
    LineViews added;
    added.Append(all, lines, all.size());
    std::vector<ChatRow> more = BuildChatRows(added);
    rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  model_->SetRows(std::move(rows));
  copy_action_->setVisible(ChatMenuState(model_->HasMessages()).visible);
  if (isVisible()) BuildChatGrid();
  emit rowsBuilt();
}

void ChatPage::OnLogGrew(std::size_t first_new) {
  const auto& lines = state_.log.chat_lines;
  if (first_new >= lines.size()) return;
  // A grid not built yet is built from every line when it is shown.
  if (model_->state() == ChatModel::State::kEmpty) return;
  QScrollBar* bar = grid_->verticalScrollBar();
  const bool at_end = bar->value() >= bar->maximum();
  LineViews added;
  added.Append(lines, first_new, lines.size());
  const bool was_empty = !model_->HasMessages();
  model_->AppendRows(BuildChatRows(added));
  copy_action_->setVisible(ChatMenuState(model_->HasMessages()).visible);
  if (was_empty && model_->HasMessages() && isVisible()) BuildChatGrid();
  if (at_end) grid_->scrollToBottom();
}

void ChatPage::OnLogCleared() {
  DropRowsBuild();
  model_->Clear();
  copy_action_->setVisible(ChatMenuState(false).visible);
}

void ChatPage::OnOpenStarting() {
  // Rows coming during the pass would go into the grid set aside.
  DropRowsBuild();
  model_->SetAside();
  copy_action_->setVisible(ChatMenuState(false).visible);
}

void ChatPage::OnOpenFailed() {
  model_->TakeBack();
  copy_action_->setVisible(ChatMenuState(model_->HasMessages()).visible);
  // The columns were forgotten with the reset: fitted again when shown.
  if (isVisible()) BuildChatGrid();
}

void ChatPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  BuildChatGrid();
}

void ChatPage::BuildChatGrid() {
  if (state_.log.chat_lines.size() > background_lines_ && !model_->HasMessages()) {
    // The grid stays blank until the rows of the background build come.
    StartRowsBuild();
    return;
  }
  if (!state_.log.chat_lines.empty() && !model_->HasMessages()) {
    const int n = static_cast<int>(state_.log.chat_lines.size());
    emit progressChanged(0, n, true);
    model_->SetRows(BuildChatRows(state_.log.chat_lines));
    emit progressChanged(n, n, true);
  }
  emit progressChanged(0, 0, false);
  if (model_->state() == ChatModel::State::kEmpty) {
    // A build that found no chat lines at all shows "Чат пуст" too.
    model_->SetRows({});
  }
  copy_action_->setVisible(ChatMenuState(model_->HasMessages()).visible);
  const QFont font = grid_->font();
  if (!fitted_widths_.empty() && font == fitted_font_ && grid_->style() == fitted_style_) {
    for (int col = 0; col < static_cast<int>(fitted_widths_.size()); ++col) {
      grid_->setColumnWidth(col, fitted_widths_[static_cast<std::size_t>(col)]);
    }
    return;
  }
  fitted_widths_ = grid_->FitColumns([this](int row, int col) { return model_->TextLength(row, col); });
  fitted_font_ = font;
  fitted_style_ = grid_->style();
}

void ChatPage::CopySelectedRows() {
  if (!model_->HasMessages()) return;
  std::vector<std::vector<std::string_view>> rows;
  for (int row : grid_->SelectedRows()) {
    const ChatRow& r = model_->rows()[static_cast<std::size_t>(row)];
    rows.push_back({r.speaker, r.message});
  }
  if (rows.empty()) return;
  const std::string text = GridCopyText(rows);
  QApplication::clipboard()->setText(Qs(text));
}

}  // namespace vigilog::app
