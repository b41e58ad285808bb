#include "app/frag_table_model.h"

#include <QBrush>
#include <QColor>

namespace vigilog::app {
namespace {

QColor ToQColor(Colour c) { return QColor(Red(c), Green(c), Blue(c)); }

}  // namespace

FragTableModel::FragTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void FragTableModel::SetTable(std::shared_ptr<const FragTable> table) {
  beginResetModel();
  table_ = std::move(table);
  endResetModel();
}

std::size_t FragTableModel::TextLength(int row, int col) const {
  if (!table_ || table_->cells.empty()) return 0;
  return table_->at(static_cast<std::size_t>(row), static_cast<std::size_t>(col)).text.size();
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
  const FragCell& cell = table_->at(static_cast<std::size_t>(index.row()), static_cast<std::size_t>(index.column()));
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromUtf8(cell.text.data(), static_cast<qsizetype>(cell.text.size()));
    case Qt::ForegroundRole:
      if (cell.fg != kDefaultColour) return QBrush(ToQColor(cell.fg));
      return {};
    case Qt::BackgroundRole:
      if (cell.bg != kDefaultColour) return QBrush(ToQColor(cell.bg));
      return {};
    default:
      return {};
  }
}

}  // namespace vigilog::app
