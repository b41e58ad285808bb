// HitImpulse list field.
#include "app/hims_edit.h"

#include <QKeyEvent>

#include "settings/hims.h"

namespace vigilog::app {

HimsEdit::HimsEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, &HimsEdit::AfterEdit);
}

void HimsEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  // Keys without a character (arrows, Delete, Home) and the Ctrl shortcuts
  // (copy, paste, undo) edit as usual; every typed character goes through the
  // store's filter.
  if (typed.size() != 1 || (event->modifiers() & Qt::ControlModifier)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QChar ch = typed.at(0);
  const HimsKeyResult result = FilterHimsKey(ch.unicode());
  if (result.action == HimsKeyAction::kDrop) {
    event->accept();
    return;
  }
  if (QChar(result.ch) == ch) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  QKeyEvent replaced(event->type(), event->key(), event->modifiers(),
                     QString(QChar(result.ch)));
  QLineEdit::keyPressEvent(&replaced);
}

void HimsEdit::AfterEdit() {
  int caret = cursorPosition();
  const QString now =
      QString::fromStdString(ApplyHimsEditRule(text().toStdString(), &caret));
  if (now != text()) {
    setText(now);
    setCursorPosition(caret);
  }
  emit edited();
}

}  // namespace vigilog::app
