// A one-line value shown in a label that is never cut silently: when the
// label is narrower than the value, it shows as much as fits followed by "…"
// and its tooltip holds the whole value.
#pragma once

#include <QLabel>
#include <QString>

namespace vigilog::app {

class ValueLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ValueLabel(const QString& value = QString(), QWidget* parent = nullptr);

  // The whole value; text() is what is shown (elided or whole).
  void SetValue(const QString& value);
  const QString& value() const { return value_; }
  bool elided() const { return text() != value_; }
  // Where the "…" goes (the end by default; the middle suits a path).
  void SetElideMode(Qt::TextElideMode mode);

  // The whole value is the size wanted; a layout may give less, down to a
  // few letters, and the value is then elided.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();

  QString value_;
  Qt::TextElideMode elide_mode_ = Qt::ElideRight;
};

}  // namespace vigilog::app
