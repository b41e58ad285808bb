// Page "Просмотр оригинального лога" of the main window.
#pragma once

#include <QWidget>

#include "app/app_state.h"

namespace vigilog::app {

class LogPage : public QWidget {
  Q_OBJECT
 public:
  LogPage(AppState& state, QWidget* parent = nullptr);

  // A new log was loaded into state.log (generation already bumped).
  void OnLogLoaded();
  // The open sequence emptied the views before a new load.
  void OnLogCleared();

 private:
  AppState& state_;
};

}  // namespace vigilog::app
