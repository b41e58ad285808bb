// Input blocking during a load.
#include "app/input_blocker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace vigilog::app {

namespace {

// Only these types count as input; paints, resizes, timers and plain mouse moves pass through, so
// windows keep redrawing.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

InputBlocker::InputBlocker(QObject* parent) : QObject(parent) {
  // On the application object the filter sees every object's events before they are delivered.
  qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker() { qApp->removeEventFilter(this); }

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
  if (!IsUserInput(event->type())) return false;
  // The dialog a load asks through (the edition question) must still answer.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Input to the modal dialog itself or to any widget inside it goes through.
    if (widget && (widget == modal || modal->isAncestorOf(widget)))
      return false;
    // The dialog's native window also receives events directly, so it is let through as well.
    if (auto* window = qobject_cast<QWindow*>(watched);
        window && modal->windowHandle() == window) {
      return false;
    }
  }
  // Returning true drops the event.
  return true;
}

}  // namespace vigilog::app
