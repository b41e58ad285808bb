// The one-line field of the HitImpulse list: its key filter and the clean-up
// after every change come from the settings store.
#pragma once

#include <QLineEdit>

namespace vigilog::app {

class HimsEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit HimsEdit(QWidget* parent = nullptr);

 signals:
  // The user changed the text (after the store's clean-up).
  void edited();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void AfterEdit();
};

}  // namespace vigilog::app
