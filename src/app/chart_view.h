// One chart picture in the desktop program: draws a core scene with QPainter
// and tells which bin a click fell on.
#pragma once

#include <QWidget>

#include "charts/scene.h"

namespace vigilog::app {

class ChartView : public QWidget {
  Q_OBJECT
 public:
  explicit ChartView(charts::Scene scene, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  // The bin drawn as chosen (-1: none).
  void SetChosenBin(int bin);
  int chosen_bin() const { return chosen_bin_; }
  const charts::Scene& scene() const { return scene_; }

 signals:
  void binClicked(int bin);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  charts::Scene scene_;
  int chosen_bin_ = -1;
};

// Draws a scene at the painter's origin.
void PaintScene(QPainter& painter, const charts::Scene& scene);

}  // namespace vigilog::app
