// The read-only grid of the chat and of the FragTable: no headers, fixed
// 18-pixel rows (fit for millions of rows), horizontal grid lines only, whole
// rows selected as a range, focus following the pointer, and a right click
// that selects the row under the pointer while fewer than two are selected.
#pragma once

#include <QTableView>

#include <cstddef>
#include <functional>
#include <vector>

namespace vigilog::app {

class RowGridView : public QTableView {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 18;

  explicit RowGridView(QWidget* parent = nullptr);

  // Selected rows in ascending order.
  std::vector<int> SelectedRows() const;
  // Sizes every column to its widest text, less 2 pixels. `length_of` (bytes
  // of a cell's text) picks the few longest cells of each column for measuring,
  // so that a table of millions of cells fits in one cheap pass. Returns the
  // widths set, column by column.
  using CellLength = std::function<std::size_t(int row, int col)>;
  std::vector<int> FitColumns(const CellLength& length_of);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace vigilog::app
