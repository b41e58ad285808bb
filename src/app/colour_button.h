// A colour picker button: shows its colour and lets the user choose another.
#pragma once

#include <QToolButton>

#include "settings/colour.h"

namespace vigilog::app {

class ColourButton : public QToolButton {
  Q_OBJECT
 public:
  explicit ColourButton(QWidget* parent = nullptr);

  Colour colour() const { return colour_; }
  // Sets the colour without emitting colourPicked.
  void SetColour(Colour colour);

 signals:
  // The user picked a colour in the dialog.
  void colourPicked(vigilog::Colour colour);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Pick();
  void Repaint();

  Colour colour_ = 0;
};

}  // namespace vigilog::app
