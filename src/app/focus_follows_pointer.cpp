/*
 * Gives a widget the keyboard focus as soon as the mouse moves over it.
 */
#include "app/focus_follows_pointer.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace vigilog::app {
namespace {

class FocusFilter : public QObject {
 public:
  FocusFilter(QWidget* target) : QObject(target), target_(target) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseMove && !target_->hasFocus()) target_->setFocus(Qt::MouseFocusReason);
    // Returning false passes the move on to the widget.
    return false;
  }

 private:
  QWidget* target_;
};

}  // namespace

void FocusFollowsPointer(QWidget* widget) {
  auto* filter = new FocusFilter(widget);
  QWidget* watched = widget;
  // A scroll area's mouse moves arrive at its viewport, so the filter watches that.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) watched = area->viewport();
  watched->setMouseTracking(true);
  watched->installEventFilter(filter);
}

}  // namespace vigilog::app
