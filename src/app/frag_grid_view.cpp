#include "app/frag_grid_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace vigilog::app {

FragGridView::FragGridView(QWidget* parent) : RowGridView(parent) {}

void FragGridView::mouseMoveEvent(QMouseEvent* event) {
  RowGridView::mouseMoveEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid() || !model()) return;  // over no cell the hint stays as it was
  if (model()->columnCount() <= 2 || !hint_) {
    current_hint_.clear();
    QToolTip::hideText();
    return;
  }
  current_hint_ = hint_(index.row());
  if (current_hint_.isEmpty()) {
    QToolTip::hideText();
    return;
  }
  // Shown at once for the cell under the pointer, without the usual pause.
  QToolTip::showText(event->globalPosition().toPoint(), current_hint_, viewport(),
                     visualRect(index), kHintVisibleMs);
}

void FragGridView::ClearHint() {
  if (current_hint_.isEmpty()) return;
  current_hint_.clear();
  QToolTip::hideText();
}

bool FragGridView::viewportEvent(QEvent* event) {
  // The hint is ours; the view's own delayed tool tip would only blank it.
  if (event->type() == QEvent::ToolTip) return true;
  return RowGridView::viewportEvent(event);
}

}  // namespace vigilog::app
