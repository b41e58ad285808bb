// Sub-page "Индекс логов" of the settings: the folder of logs the identity
// index covers, whether its subfolders count, and "Обновить индекс", which
// runs as a background job with a progress bar while the window stays usable.
#pragma once

#include <QWidget>

#include "app/app_state.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vigilog::app {

class IndexJob;
class PathField;

class IndexPanel : public QWidget {
  Q_OBJECT
 public:
  IndexPanel(AppState& state, QWidget* parent = nullptr);

  // "Обновить индекс": saves the folder choice and starts the job.
  void UpdateIndex();

  PathField* folder_field() const { return folder_; }
  QCheckBox* subfolders_box() const { return subfolders_; }
  QPushButton* update_button() const { return update_; }
  QPushButton* stop_button() const { return stop_; }
  QProgressBar* progress_bar() const { return progress_; }
  QLabel* status_label() const { return status_; }
  IndexJob* job() const { return job_; }

 signals:
  // A run ended and the index holds what it wrote.
  void indexUpdated();

 private:
  void OnFinished();
  void SetRunning(bool running);

  AppState& state_;
  PathField* folder_;
  QCheckBox* subfolders_;
  QPushButton* update_;
  QPushButton* stop_;
  QProgressBar* progress_;
  QLabel* status_;
  IndexJob* job_;
};

}  // namespace vigilog::app
