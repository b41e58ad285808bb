// The FragTable grid (Grid1): the row grid plus the hint of the row under the
// pointer, shown at once and for up to 100 s when the table has more than two
// columns.
#pragma once

#include <QString>

#include <functional>

#include "app/row_grid_view.h"

namespace vigilog::app {

class FragGridView : public RowGridView {
  Q_OBJECT
 public:
  static constexpr int kHintVisibleMs = 100000;

  explicit FragGridView(QWidget* parent = nullptr);

  // The hint text of a row; an empty text shows nothing.
  using HintFunction = std::function<QString(int row)>;
  void SetHintFunction(HintFunction hint) { hint_ = std::move(hint); }
  // The hint last computed (what the hint window shows).
  const QString& current_hint() const { return current_hint_; }
  // Forgets the hint and hides its window (the rows it spoke of are gone).
  void ClearHint();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  HintFunction hint_;
  QString current_hint_;
};

}  // namespace vigilog::app
