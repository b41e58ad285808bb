// Colour picker button of the highlight settings.
#include "app/colour_button.h"

#include <QColorDialog>
#include <QEvent>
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

namespace {

QPixmap Swatch(QSize size, const QColor& fill, const QColor& border) {
  QPixmap swatch(size);
  swatch.fill(Qt::transparent);
  QPainter painter(&swatch);
  painter.setPen(border);
  painter.setBrush(fill);
  painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  painter.end();
  return swatch;
}

// Half way from `colour` to `towards`: the colour stays recognisable.
QColor Dim(const QColor& colour, const QColor& towards) {
  return QColor((colour.red() + towards.red()) / 2,
                (colour.green() + towards.green()) / 2,
                (colour.blue() + towards.blue()) / 2);
}

}  // namespace

void ColourButton::changeEvent(QEvent* event) {
  QToolButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) Repaint();
}

void ColourButton::Repaint() {
  const QColor colour = ToQColor(colour_);
  const QColor border(64, 64, 64);
  // A disabled picker shows its own colour, dimmed towards the button face;
  // the style's disabled icon would be grey and hide the stored colour.
  const QColor face = palette().color(QPalette::Disabled, QPalette::Button);
  QIcon icon(Swatch(iconSize(), colour, border));
  icon.addPixmap(Swatch(iconSize(), Dim(colour, face), Dim(border, face)),
                 QIcon::Disabled);
  setIcon(icon);
}

}  // namespace vigilog::app
