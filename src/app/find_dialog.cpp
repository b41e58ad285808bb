/*
 * Builds the modeless find dialog and turns its controls into findNext requests: the text box, the
 * two option boxes and the direction pair feed Options(), and "Найти далее" emits the current text
 * with them. The button stays disabled while the text is empty, and SetBusy disables it while a
 * find runs.
 */
#include "app/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vigilog::app {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Найти"));
  setModal(false);

  edit_ = new QLineEdit(this);
  auto* label = new QLabel(QStringLiteral("Что:"), this);
  label->setBuddy(edit_);
  whole_word_ = new QCheckBox(QStringLiteral("Только слово целиком"), this);
  match_case_ = new QCheckBox(QStringLiteral("С учетом регистра"), this);
  auto* direction = new QGroupBox(QStringLiteral("Направление"), this);
  up_ = new QRadioButton(QStringLiteral("Вверх"), direction);
  down_ = new QRadioButton(QStringLiteral("Вниз"), direction);
  // With "Вниз" checked at start, Options() reports a forward search until "Вверх" is chosen.
  down_->setChecked(true);
  auto* dir_layout = new QHBoxLayout(direction);
  dir_layout->addWidget(up_);
  dir_layout->addWidget(down_);

  find_next_ = new QPushButton(QStringLiteral("Найти далее"), this);
  find_next_->setDefault(true);
  // The box starts empty, so the button starts disabled; the textChanged handler below enables it.
  find_next_->setEnabled(false);
  auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(edit_, 0, 1, 1, 2);
  grid->addWidget(find_next_, 0, 3);
  auto* options = new QVBoxLayout;
  options->addWidget(whole_word_);
  options->addWidget(match_case_);
  options->addStretch();
  grid->addLayout(options, 1, 0, 1, 2);
  grid->addWidget(direction, 1, 2);
  grid->addWidget(cancel, 1, 3, Qt::AlignTop);

  connect(edit_, &QLineEdit::textChanged, this,
          [this](const QString& t) { find_next_->setEnabled(!t.isEmpty()); });
  connect(find_next_, &QPushButton::clicked, this, [this] {
    // An empty text emits nothing.
    if (!edit_->text().isEmpty()) emit findNext(edit_->text(), Options());
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

void FindDialog::SetSearchText(const QString& text) {
  edit_->setText(text);
  // Selecting the preset text lets the first keystroke replace it.
  edit_->selectAll();
}

QString FindDialog::SearchText() const { return edit_->text(); }

LogSearchOptions FindDialog::Options() const {
  LogSearchOptions o;
  o.match_case = match_case_->isChecked();
  o.whole_word = whole_word_->isChecked();
  // Only up_ is read: both radios sit in one group box and exclude each other, so unchecked up
  // means down.
  o.forward = !up_->isChecked();
  return o;
}

void FindDialog::SetBusy(bool busy) {
  // Once a find ends, the button comes back only if the box still holds text.
  find_next_->setEnabled(!busy && !edit_->text().isEmpty());
  setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
}

}  // namespace vigilog::app
