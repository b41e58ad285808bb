// Drawing of a scene with QPainter.
#include "app/chart_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/qt_text.h"

namespace vigilog::app {
namespace {

// Takes the red, green and blue channels from the scene colour and the alpha from `opacity`, where
// 1 is opaque.
QColor SceneColour(Colour c, double opacity = 1) {
  QColor q(Red(c), Green(c), Blue(c));
  q.setAlphaF(static_cast<float>(opacity));
  return q;
}

}  // namespace

// Draws rectangles, then lines, then dots, then texts, so each kind covers the ones before it.
// Rectangles and lines are drawn without antialiasing, dots and texts with it. Save and restore
// hand the caller back its painter state.
void PaintScene(QPainter& painter, const charts::Scene& scene) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const charts::RectItem& r : scene.rects) {
    // A rectangle with zero or negative opacity is skipped entirely.
    if (r.opacity <= 0) continue;
    painter.fillRect(QRectF(r.x, r.y, r.w, r.h), SceneColour(r.fill, r.opacity));
  }
  for (const charts::LineItem& l : scene.lines) {
    QPen pen(SceneColour(l.colour), l.width);
    // Qt measures dash lengths in pen widths, so dividing by the width keeps dashes 5 and gaps 3
    // pixels long at any width. A width of 2 gives 2.5 and 1.5.
    if (l.dashed) pen.setDashPattern({5.0 / l.width, 3.0 / l.width});
    painter.setPen(pen);
    painter.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  for (const charts::DotItem& d : scene.dots) {
    painter.setBrush(SceneColour(d.fill));
    painter.drawEllipse(QPointF(d.x, d.y), d.radius, d.radius);
  }
  QFont font = painter.font();
  font.setPixelSize(static_cast<int>(charts::kTextSize));
  for (const charts::TextItem& t : scene.texts) {
    font.setBold(t.bold);
    painter.setFont(font);
    painter.setPen(SceneColour(t.colour));
    const QString text = Qs(t.text);
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    double x = t.x;
    // The anchor is the point the text is placed at. Middle shifts left by half the measured
    // width, end by the whole; text 40 wide anchored at 100 starts at 80 or 60.
    if (t.anchor == charts::Anchor::kMiddle) x -= width / 2;
    if (t.anchor == charts::Anchor::kEnd) x -= width;
    painter.drawText(QPointF(x, t.y), text);
  }
  painter.restore();
}

ChartView::ChartView(charts::Scene scene, QWidget* parent)
    : QWidget(parent), scene_(std::move(scene)) {
  // The size is fixed to the scene's, so the layout never stretches or shrinks the picture.
  setFixedSize(sizeHint());
  bool clickable = false;
  // Only rectangles with a bin of 0 or more respond to clicks. The hand cursor and the tooltip
  // appear only if at least one exists.
  for (const charts::RectItem& r : scene_.rects) clickable |= r.bin >= 0;
  if (clickable) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral(
        "Щелчок по столбцу выделяет его выстрелы в таблице выстрелов"));
  }
}

QSize ChartView::sizeHint() const { return {scene_.width, scene_.height}; }

void ChartView::SetChosenBin(int bin) {
  if (bin == chosen_bin_) return;
  chosen_bin_ = bin;
  update();
}

void ChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintScene(painter, scene_);
  if (chosen_bin_ < 0) return;
  // Outlines every rectangle of the chosen bin, drawn over the finished scene.
  for (const charts::RectItem& r : scene_.rects) {
    if (r.bin != chosen_bin_) continue;
    painter.setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel dotted outline inside the rectangle's own area.
    painter.drawRect(QRectF(r.x, r.y, r.w, r.h).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

void ChartView::mousePressEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  // The first clickable rectangle under the pointer wins. A press on no such rectangle goes to
  // QWidget.
  for (const charts::RectItem& r : scene_.rects) {
    if (r.bin < 0) continue;
    if (QRectF(r.x, r.y, r.w, r.h).contains(p)) {
      SetChosenBin(r.bin);
      emit binClicked(r.bin);
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

}  // namespace vigilog::app
