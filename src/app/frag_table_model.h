// The FragTable grid's model: a thin adapter over the core's FragTable (no
// item per cell), with each cell's font and background colour.
#pragma once

#include <QAbstractTableModel>

#include <memory>

#include "shots/frag_table.h"

namespace vigilog::app {

class FragTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit FragTableModel(QObject* parent = nullptr);

  // nullptr: the emptied grid of one blank cell.
  void SetTable(std::shared_ptr<const FragTable> table);
  const std::shared_ptr<const FragTable>& table() const { return table_; }
  // Columns of the table shown (1 for the empty grid and "нет выстрелов").
  std::size_t Columns() const { return table_ ? table_->columns : 1; }
  std::size_t TextLength(int row, int col) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::shared_ptr<const FragTable> table_;
};

}  // namespace vigilog::app
