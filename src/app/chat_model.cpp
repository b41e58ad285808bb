/*
 * Serves the chat grid's cells from a vector of rows in one of three states, which change only by
 * model resets, except for rows appended to a grid that already shows messages. A second vector
 * holds the rows that SetAside took out, until TakeBack returns them or Clear drops them. Row
 * count, column count and cell text all follow the state: kEmpty and kNoMessages each show a
 * single cell.
 */
#include "app/chat_model.h"

#include <iterator>

#include <QBrush>
#include <QColor>

#include "app/qt_text.h"

namespace vigilog::app {

ChatModel::ChatModel(QObject* parent) : QAbstractTableModel(parent) {}

void ChatModel::Clear() {
  beginResetModel();
  rows_.clear();
  state_ = State::kEmpty;
  has_aside_ = false;
  aside_rows_.clear();
  endResetModel();
}

void ChatModel::SetAside() {
  beginResetModel();
  // The moved-from vector is only valid, not surely empty, so it is cleared before the model
  // reports its single blank cell.
  aside_rows_ = std::move(rows_);
  rows_.clear();
  aside_state_ = state_;
  has_aside_ = true;
  state_ = State::kEmpty;
  endResetModel();
}

void ChatModel::TakeBack() {
  // Without an earlier SetAside nothing was kept, so the current rows stay; a second TakeBack is
  // therefore harmless.
  if (!has_aside_) return;
  beginResetModel();
  rows_ = std::move(aside_rows_);
  aside_rows_.clear();
  state_ = aside_state_;
  has_aside_ = false;
  endResetModel();
}

void ChatModel::SetRows(std::vector<ChatRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  state_ = rows_.empty() ? State::kNoMessages : State::kMessages;
  endResetModel();
}

void ChatModel::AppendRows(std::vector<ChatRow> rows) {
  if (rows.empty()) return;
  // In kEmpty or kNoMessages the model holds one placeholder cell rather than message rows, so an
  // insert would not match; a reset through SetRows replaces the placeholder.
  if (state_ != State::kMessages) {
    SetRows(std::move(rows));
    return;
  }
  const int first = static_cast<int>(rows_.size());
  // With 10 rows and 3 new ones, rows 10 to 12 are announced before they are inserted.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
  rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()));
  endInsertRows();
}

std::size_t ChatModel::TextLength(int row, int col) const {
  // Placeholder cells have lengths too, for column fitting: kChatEmpty's length under kNoMessages
  // and 0 for the blank cell.
  if (state_ != State::kMessages) return state_ == State::kNoMessages ? kChatEmpty.size() : 0;
  const ChatRow& r = rows_[static_cast<std::size_t>(row)];
  return col == 0 ? r.speaker.size() : r.message.size();
}

int ChatModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return state_ == State::kMessages ? static_cast<int>(rows_.size()) : 1;
}

int ChatModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return state_ == State::kMessages ? 2 : 1;
}

QVariant ChatModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  if (role == Qt::DisplayRole) {
    if (state_ == State::kEmpty) return QString();
    if (state_ == State::kNoMessages) return Qs(kChatEmpty);
    const ChatRow& r = rows_[static_cast<std::size_t>(index.row())];
    return Qs(index.column() == 0 ? r.speaker : r.message);
  }
  // Only speaker cells of real messages are coloured; the placeholder keeps the view's default
  // colour.
  if (role == Qt::ForegroundRole && state_ == State::kMessages && index.column() == 0) {
    return QBrush(ToQColor(kChatSpeakerColour));
  }
  return {};
}

}  // namespace vigilog::app
