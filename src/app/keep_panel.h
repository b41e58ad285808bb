// "Архив логов сервера" on the settings page: whether the followed log's
// server sessions are kept, each in an archive of its own, and in which
// folder. Saved in options.ini as soon as it changes.
#pragma once

#include <QWidget>

#include "app/app_state.h"
#include "keep/keep_settings.h"

class QCheckBox;
class QLabel;

namespace vigilog::app {

class PathField;

class KeepPanel : public QWidget {
  Q_OBJECT
 public:
  KeepPanel(AppState& state, QWidget* parent = nullptr);

  const KeepSettings& settings() const { return settings_; }
  // What the keeper last did, or what went wrong ("" hides it).
  void ShowState(const QString& text);

  QCheckBox* on_box() const { return on_; }
  PathField* folder_field() const { return folder_; }
  QLabel* state_label() const { return state_label_; }

 signals:
  // The saved settings changed: the keeping starts again with them.
  void changed();

 private:
  void Save();

  AppState& state_;
  KeepSettings settings_;
  QCheckBox* on_;
  PathField* folder_;
  QLabel* state_label_;
};

}  // namespace vigilog::app
