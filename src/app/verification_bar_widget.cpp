/*
 * Builds the verification bar as a row of sunken label panels, plus a busy progress bar that is
 * placed by hand over the row instead of in the layout. The constructor sizes the panels from the
 * font's widths of their longest texts, then calls Show with the default state. Show copies a
 * BarState into the panels, redraws the status image at 16 pixels, resizes the status panel for
 * the text and moves the progress bar to follow it. A change of state shows only after Show is
 * called again.
 */
#include "app/verification_bar_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

#include "app/qt_text.h"
#include "signing/copy_report.h"

namespace vigilog::app {
namespace {

QLabel* Panel(QWidget* parent, int width) {
  auto* label = new QLabel(parent);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A width of 0 or less leaves the panel's width to the layout.
  if (width > 0) label->setFixedWidth(width);
  label->setContentsMargins(2, 0, 2, 0);
  return label;
}

}  // namespace

QPixmap DrawStatusImage(StatusImage image, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  // kNone yields a transparent pixmap of the full size, so the panel keeps its place.
  if (image == StatusImage::kNone) return pixmap;
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts a 1-pixel stroke on pixel centres inside the pixmap.
  const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
  const double s = size;
  if (image == StatusImage::kTick) {
    p.setPen(QPen(QColor(0, 120, 0), 1));
    p.setBrush(QColor(40, 170, 40));
    p.drawEllipse(box);
    // The stroke grows with the image but is never thinner than 1.5; at 16 pixels it is 16 / 7,
    // about 2.3.
    QPen pen(Qt::white, std::max(1.5, s / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath check;
    // The points are fractions of the size; at 16 pixels the check runs from (4.3, 8.3) through
    // (7.0, 11.0) to (11.8, 5.3).
    check.moveTo(s * 0.27, s * 0.52);
    check.lineTo(s * 0.44, s * 0.69);
    check.lineTo(s * 0.74, s * 0.33);
    p.drawPath(check);
  } else {
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
      // Vertices lie at 22.5° + 45°·i, which gives flat top, bottom and side edges; a radius of
      // s/2 − 0.5 (7.5 at 16 pixels) keeps the outline inside.
      const double a = (22.5 + 45.0 * i) * 3.14159265358979 / 180.0;
      octagon << QPointF(s / 2 + (s / 2 - 0.5) * std::cos(a), s / 2 + (s / 2 - 0.5) * std::sin(a));
    }
    p.setPen(QPen(QColor(140, 0, 0), 1));
    p.setBrush(QColor(210, 30, 30));
    p.drawPolygon(octagon);
    p.setPen(QPen(Qt::white, std::max(1.5, s / 7.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
    p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
  }
  return pixmap;
}

VerificationBarWidget::VerificationBarWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("VerificatorBar"));
  // The designed widths, or wider where this platform's font needs it.
  const QFontMetrics fm(font());
  presence_ = Panel(this, std::max(140, fm.horizontalAdvance(Qs(kBarUnsigned)) + 10));
  image_ = Panel(this, 22);
  image_->setAlignment(Qt::AlignCenter);
  int status_width = 150;
  // The status panel is as wide as the widest of these three texts plus 10, and never narrower
  // than 150.
  for (std::string_view text : {kBarChecking, kBarKeyUnreadable, kBarLogChanged}) {
    status_width = std::max(status_width, fm.horizontalAdvance(Qs(text)) + 10);
  }
  status_ = Panel(this, status_width);
  date_ = Panel(this, 0);
  // A minimum of 1 lets the stamp panel shrink to almost nothing, while its stretch of 1 gives it
  // all the width that is left.
  date_->setMinimumWidth(1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(presence_);
  layout->addWidget(image_);
  layout->addWidget(status_);
  layout->addWidget(date_, 1);
  setFixedHeight(20);

  // The marquee lies on the bar, over the stamp panel's left part.
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("VerifiProgress"));
  // A range of 0..0 turns the bar into a moving busy indicator.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedSize(150, 14);
  progress_->hide();
  // Fills the panels with a default-constructed state.
  Show(shown_);
}

void VerificationBarWidget::Show(const BarState& state) {
  shown_ = state;
  presence_->setText(Qs(state.presence));
  image_->setPixmap(DrawStatusImage(state.image, 16));
  status_->setText(Qs(state.status));
  // A copy's verdict names its player and counts: the panel grows to show it
  // whole, and is back to its designed width for every other text.
  if (status_width_ == 0) status_width_ = status_->minimumWidth();
  int width = status_width_;
  if (IsCopyVerdict(state.status))
    width = std::max(width, status_->fontMetrics().horizontalAdvance(status_->text()) + 10);
  status_->setFixedWidth(width);
  date_->setText(Qs(state.date));
  // The x position adds the three panel widths and 10, which is 4 pixels past the stamp panel's
  // left edge after the layout's 2-pixel gaps; y = 3 centres the 14-pixel bar in the 20-pixel row.
  progress_->move(presence_->width() + image_->width() + status_->width() + 10, 3);
  progress_->setVisible(state.progress_visible);
  // raise() keeps the marquee painted above the stamp panel it overlaps.
  progress_->raise();
}

}  // namespace vigilog::app
