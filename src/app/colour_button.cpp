// Colour picker button of the highlight settings.
#include "app/colour_button.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "app/qt_text.h"

namespace vigilog::app {

ColourButton::ColourButton(QWidget* parent) : QToolButton(parent) {
  setIconSize(QSize(40, 14));
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  connect(this, &QToolButton::clicked, this, &ColourButton::Pick);
  Repaint();
}

void ColourButton::SetColour(Colour colour) {
  colour_ = colour;
  Repaint();
}

void ColourButton::Pick() {
  const QColor chosen = QColorDialog::getColor(
      ToQColor(colour_), this, QString());
  if (!chosen.isValid()) return;
  SetColour(Rgb(chosen.red(), chosen.green(), chosen.blue()));
  emit colourPicked(colour_);
}

void ColourButton::Repaint() {
  QPixmap swatch(iconSize());
  swatch.fill(Qt::transparent);
  QPainter painter(&swatch);
  painter.setPen(QColor(64, 64, 64));
  painter.setBrush(ToQColor(colour_));
  painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  painter.end();
  // A disabled picker shows its colour faded, as the style fades icons.
  setIcon(QIcon(swatch));
}

}  // namespace vigilog::app
