// The splash window shown while the main window is built and the first log
// loads: program name, the file being opened and the progress of its load.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace vigilog::app {

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  // recent_file: the log of the last session (options.ini, recentfile).
  explicit SplashWindow(const QString& recent_file, QWidget* parent = nullptr);

  QProgressBar* progress_bar() const { return progress_; }
  QString FileText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* title_;
  QLabel* file_label_;
  QProgressBar* progress_;
};

}  // namespace vigilog::app
