// The elided value label: elides on every change of its width or value.
#include "app/value_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace vigilog::app {

ValueLabel::ValueLabel(const QString& value, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  // SetValue both stores the value and elides it, so the first text is set here.
  SetValue(value);
}

void ValueLabel::SetValue(const QString& value) {
  value_ = value;
  // sizeHint() depends on value_, so the layout must ask for it again.
  updateGeometry();
  Elide();
}

void ValueLabel::SetElideMode(Qt::TextElideMode mode) {
  elide_mode_ = mode;
  Elide();
}

QSize ValueLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  const QMargins m = contentsMargins();
  // The preferred width is the whole value's advance plus the margin on both sides and the
  // contents margins.
  return QSize(metrics.horizontalAdvance(value_) + 2 * margin() + m.left() + m.right(),
               QLabel::sizeHint().height());
}

QSize ValueLabel::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  const QMargins m = contentsMargins();
  // The minimum width has room for two digits and the ellipsis.
  return QSize(metrics.horizontalAdvance(QStringLiteral("00…")) + 2 * margin() + m.left() +
                   m.right(),
               QLabel::minimumSizeHint().height());
}

void ValueLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void ValueLabel::Elide() {
  const QFontMetrics metrics(font());
  // The room is the contents width less the label's margin on both sides.
  const int room = contentsRect().width() - 2 * margin();
  const QString shown =
      metrics.horizontalAdvance(value_) <= room ? value_ : metrics.elidedText(value_, elide_mode_, room);
  // setText is called only when the shown text actually changes.
  if (text() != shown) setText(shown);
  // The tooltip is empty while the whole value fits.
  setToolTip(shown == value_ ? QString() : value_);
}

}  // namespace vigilog::app
