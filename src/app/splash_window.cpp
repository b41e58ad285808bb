// Splash window of the program start.
#include "app/splash_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>

#include "app/app_info.h"

namespace vigilog::app {

namespace {

// The program name in a light-to-dark blue gradient.
class GradientTitle : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QFontMetrics metrics(font());
    // Centres the text horizontally by taking half the width left over after the text's advance;
    // for example, a 358-pixel label with 200-pixel text starts at x = 79.
    const int x = (width() - metrics.horizontalAdvance(text())) / 2;
    // addText takes the baseline: the ascent brings the glyph tops to y 0, and half the spare
    // height centres the line vertically in the label.
    path.addText(x, metrics.ascent() + (height() - metrics.height()) / 2,
                 font(), text());
    // The gradient is vertical and spans the label's full height, so the colour follows the y
    // position of each glyph pixel.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(120, 180, 255));
    gradient.setColorAt(1, QColor(0, 40, 140));
    // Only the glyph outlines are filled, and the label paints no background of its own, so the
    // window's fill shows around the letters.
    painter.fillPath(path, gradient);
  }
};

}  // namespace

SplashWindow::SplashWindow(const QString& recent_file, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("SplashForm");
  setWindowTitle(kSplashTitle);
  // The size is fixed, so the child geometries below are absolute; 6 + 358 leaves a 6-pixel margin
  // on each side of the 370-pixel width.
  setFixedSize(370, 180);

  title_ = new GradientTitle(kSplashTitle, this);
  QFont title_font = font();
  title_font.setPointSize(20);
  title_font.setBold(true);
  title_->setFont(title_font);
  title_->setGeometry(6, 8, 358, 48);

  auto* wait_label =
      new QLabel("Идет открытие файла. Пожалуйста подождите...", this);
  wait_label->setGeometry(6, 64, 358, 20);

  progress_ = new QProgressBar(this);
  progress_->setGeometry(6, 90, 358, 18);
  progress_->setTextVisible(false);
  // With range 0..1 and value 0, the bar shows empty until the loader, through progress_bar(),
  // sets its own range and value.
  progress_->setRange(0, 1);
  progress_->setValue(0);

  // The path follows a line break, and word wrap lets a long path spread over the 41-pixel-high
  // area below.
  file_label_ = new QLabel("Открывается файл: \r\n" + recent_file, this);
  file_label_->setWordWrap(true);
  file_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  file_label_->setGeometry(8, 116, 354, 41);

  // primaryScreen() may be null; the window then keeps its default position. Otherwise the
  // screen's centre minus the window's own centre gives its top-left corner.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
}

QString SplashWindow::FileText() const { return file_label_->text(); }

void SplashWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(214, 232, 250));
  painter.setPen(QColor(90, 130, 190));
  // The rectangle is shrunk by one pixel on the right and bottom so that the 1-pixel border lies
  // inside the 370 by 180 widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace vigilog::app
