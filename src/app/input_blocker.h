// Swallows the user's input to every window but the modal dialog on top, so
// that the window keeps repainting during a load without taking commands.
#pragma once

#include <QObject>

namespace vigilog::app {

class InputBlocker : public QObject {
  Q_OBJECT
 public:
  // Installs itself on the application for its lifetime.
  explicit InputBlocker(QObject* parent = nullptr);
  ~InputBlocker() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vigilog::app
