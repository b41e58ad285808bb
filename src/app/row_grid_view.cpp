#include "app/row_grid_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace vigilog::app {
namespace {

// Draws the cell as usual plus the grid line under it: the grids show
// horizontal lines only.
class HorizontalLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    opt.state &= ~QStyle::State_HasFocus;
    // Cell backgrounds of the model are painted over the whole cell, selected or not.
    const QVariant bg = index.data(Qt::BackgroundRole);
    if (bg.isValid() && !(opt.state & QStyle::State_Selected)) painter->fillRect(opt.rect, bg.value<QBrush>());
    QStyledItemDelegate::paint(painter, opt, index);
    painter->save();
    painter->setPen(QColor(Qt::lightGray));
    painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    painter->restore();
  }
};

}  // namespace

RowGridView::RowGridView(QWidget* parent) : QTableView(parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setItemDelegate(new HorizontalLineDelegate(this));
  setMouseTracking(true);
}

std::vector<int> RowGridView::SelectedRows() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  // Ranges, not indexes: a selection of a million rows stays cheap.
  for (const QItemSelectionRange& r : selectionModel()->selection()) {
    for (int row = r.top(); row <= r.bottom(); ++row) rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

std::vector<int> RowGridView::FitColumns(const CellLength& length_of) {
  std::vector<int> widths;
  if (!model()) return widths;
  constexpr std::size_t kMeasured = 64;
  const int rows = model()->rowCount();
  const int columns = model()->columnCount();
  const QFontMetrics fm(font());
  // The delegate pads text by the style's focus-frame margin on each side.
  const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  // One min-heap of (length, row) per column. Rows are walked in the outer
  // loop, the order the cells are stored in; each column still sees its rows
  // in ascending order, so ties keep the same (earliest) rows.
  using Longest = std::vector<std::pair<std::size_t, int>>;
  std::vector<Longest> longest(static_cast<std::size_t>(std::max(columns, 0)));
  for (Longest& heap : longest) heap.reserve(kMeasured);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      Longest& heap = longest[static_cast<std::size_t>(col)];
      const std::size_t len = length_of(row, col);
      if (heap.size() < kMeasured) {
        heap.emplace_back(len, row);
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
      } else if (len > heap.front().first) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        heap.back() = {len, row};
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
      }
    }
  }
  for (int col = 0; col < columns; ++col) {
    int widest = 0;
    for (const auto& [len, row] : longest[static_cast<std::size_t>(col)]) {
      widest = std::max(widest, fm.horizontalAdvance(model()->index(row, col).data().toString()));
    }
    widths.push_back(std::max(1, widest + padding - 2));
    setColumnWidth(col, widths.back());
  }
  return widths;
}

void RowGridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && SelectedRows().size() < 2) {
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    return;
  }
  QTableView::mousePressEvent(event);
}

void RowGridView::mouseMoveEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  QTableView::mouseMoveEvent(event);
}

}  // namespace vigilog::app
