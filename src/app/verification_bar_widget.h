// VerificatorBar on the shots page: four panels (signature presence, the tick
// or cross drawn by the program, the jobs' status text, the creation stamp)
// and the marquee VerifiProgress, showing the core's VerificationBar state.
#pragma once

#include <QWidget>

#include "signing/verification_bar.h"

class QLabel;
class QProgressBar;

namespace vigilog::app {

// The status images, drawn rather than shipped: a green circle with a white
// check mark, a red octagon with a white X.
QPixmap DrawStatusImage(StatusImage image, int size);

class VerificationBarWidget : public QWidget {
  Q_OBJECT
 public:
  explicit VerificationBarWidget(QWidget* parent = nullptr);

  void Show(const BarState& state);
  const BarState& shown() const { return shown_; }

  QLabel* presence_panel() const { return presence_; }
  QLabel* image_panel() const { return image_; }
  QLabel* status_panel() const { return status_; }
  QLabel* date_panel() const { return date_; }
  QProgressBar* progress() const { return progress_; }

 private:
  BarState shown_;
  QLabel* presence_;
  QLabel* image_;
  QLabel* status_;
  int status_width_ = 0;  // the status panel's designed width
  QLabel* date_;
  QProgressBar* progress_;
};

}  // namespace vigilog::app
