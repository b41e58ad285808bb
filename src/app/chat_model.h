// The chat grid's model: empty (one blank cell), the single cell "Чат пуст",
// or two columns, speaker part in RGB(128,0,0) and message part, one row per
// chat message.
#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "output/chat.h"

namespace vigilog::app {

class ChatModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum class State { kEmpty, kNoMessages, kMessages };

  explicit ChatModel(QObject* parent = nullptr);

  // Back to one blank cell (the open sequence); rows set aside are dropped.
  void Clear();
  // The open sequence empties the grid before its pass: the rows leave the
  // model (one blank cell) and come back by TakeBack when the pass fails.
  void SetAside();
  void TakeBack();
  // The rows of BuildChatGrid; none gives the single cell "Чат пуст".
  void SetRows(std::vector<ChatRow> rows);
  // Rows after the existing ones (a followed log's new messages); a model
  // that said "Чат пуст" shows them instead.
  void AppendRows(std::vector<ChatRow> rows);

  State state() const { return state_; }
  bool HasMessages() const { return state_ == State::kMessages; }
  const std::vector<ChatRow>& rows() const { return rows_; }
  std::size_t TextLength(int row, int col) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  State state_ = State::kEmpty;
  std::vector<ChatRow> rows_;
  bool has_aside_ = false;
  State aside_state_ = State::kEmpty;
  std::vector<ChatRow> aside_rows_;
};

}  // namespace vigilog::app
