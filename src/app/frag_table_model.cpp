/*
 * Adapts a shared, read-only FragTable to Qt's table model without making items: SetTable swaps
 * the table inside a model reset, and rowCount, columnCount and data read straight from it. A null
 * table, or one with no cells, is shown as one blank cell, so the view always has a single index
 * to draw. Colours equal to kDefaultColour give no role value, which leaves the view's own palette
 * in force.
 */
#include "app/frag_table_model.h"

#include <QBrush>
#include <QColor>

#include "app/qt_text.h"

namespace vigilog::app {

FragTableModel::FragTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void FragTableModel::SetTable(std::shared_ptr<const FragTable> table) {
  // The reset makes attached views drop their indexes and ask for the counts again, so no view
  // keeps an index past the end of the new table.
  beginResetModel();
  table_ = std::move(table);
  endResetModel();
}

std::size_t FragTableModel::TextLength(int row, int col) const {
  if (!table_ || table_->cells.empty()) return 0;
  return table_->text(static_cast<std::size_t>(row), static_cast<std::size_t>(col)).size();
}

int FragTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  if (!table_ || table_->cells.empty()) return 1;
  return static_cast<int>(table_->rows());
}

int FragTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  if (!table_ || table_->cells.empty()) return 1;
  return static_cast<int>(table_->columns);
}

QVariant FragTableModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  if (!table_ || table_->cells.empty()) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  const auto row = static_cast<std::size_t>(index.row());
  const auto col = static_cast<std::size_t>(index.column());
  switch (role) {
    case Qt::DisplayRole: {
      return Qs(table_->text(row, col));
    }
    case Qt::ForegroundRole:
      if (const Colour fg = table_->fg(row, col); fg != kDefaultColour) return QBrush(ToQColor(fg));
      return {};
    case Qt::BackgroundRole:
      if (const Colour bg = table_->bg(row, col); bg != kDefaultColour) return QBrush(ToQColor(bg));
      return {};
    default:
      return {};
  }
}

}  // namespace vigilog::app
