// A modal question that can only be answered by its own buttons.
#include "app/task_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vigilog::app {

TaskDialog::TaskDialog(QWidget* parent, const QString& title, Icon icon,
                       const QString& text)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(title);
  setModal(true);

  auto* icon_label = new QLabel(this);
  // The icon size is taken from the style's message-box metric, so the icon matches standard
  // message boxes.
  const int size =
      style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  // Only kWarning picks the warning icon; any other value gets the information icon.
  icon_label->setPixmap(
      style()
          ->standardIcon(icon == Icon::kWarning
                             ? QStyle::SP_MessageBoxWarning
                             : QStyle::SP_MessageBoxInformation,
                         nullptr, this)
          .pixmap(size, size));
  icon_label->setAlignment(Qt::AlignTop);

  auto* text_label = new QLabel(text, this);
  text_label->setObjectName("content");
  text_label->setWordWrap(true);
  // The minimum width keeps the wrapped text from collapsing into a narrow column.
  text_label->setMinimumWidth(360);
  text_label->setTextInteractionFlags(Qt::TextSelectableByMouse);

  radio_layout_ = new QVBoxLayout;
  radios_ = new QButtonGroup(this);
  // The group numbers its radios by the ids given to AddRadioButton, and the clicked radio's id is
  // passed on through radioSelected.
  connect(radios_, &QButtonGroup::idClicked, this, &TaskDialog::radioSelected);

  auto* body = new QVBoxLayout;
  body->addWidget(text_label);
  body->addLayout(radio_layout_);
  auto* top = new QHBoxLayout;
  top->addWidget(icon_label);
  top->addLayout(body, 1);

  verification_ = new QCheckBox(this);
  // The check box stays hidden until SetVerificationText gives it a non-empty caption.
  verification_->hide();
  button_box_ = new QDialogButtonBox(Qt::Horizontal, this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(verification_);
  bottom->addStretch(1);
  bottom->addWidget(button_box_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(8);
  layout->addLayout(bottom);
  // With a fixed-size constraint, the dialog takes its layout's size hint and cannot be resized;
  // radios and buttons added later make it grow.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TaskDialog::AddButton(int id, const QString& caption, bool is_default) {
  auto* button = new QPushButton(caption, this);
  // ActionRole gives the box no accept or reject meaning for the button; the connection below ends
  // the dialog instead.
  button_box_->addButton(button, QDialogButtonBox::ActionRole);
  // A repeated id replaces the map entry, so Button(id) returns the latest button; the earlier
  // button stays shown and still answers with the same id.
  buttons_.insert(id, button);
  button->setAutoDefault(is_default);
  if (is_default) {
    button->setDefault(true);
    button->setFocus();
  }
  // done(id) ends exec() with this button's id, which Run() returns.
  connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
}

void TaskDialog::AddRadioButton(int id, const QString& caption, bool checked) {
  auto* radio = new QRadioButton(caption, this);
  radio->setChecked(checked);
  radios_->addButton(radio, id);
  radio_layout_->addWidget(radio);
}

QAbstractButton* TaskDialog::RadioButton(int id) const {
  return radios_->button(id);
}

void TaskDialog::SetVerificationText(const QString& caption) {
  verification_->setText(caption);
  verification_->setVisible(!caption.isEmpty());
}

int TaskDialog::Run() { return exec(); }

// checkedId() returns -1 when no radio is checked.
int TaskDialog::SelectedRadio() const { return radios_->checkedId(); }

bool TaskDialog::VerificationChecked() const {
  return verification_->isChecked();
}

// Ignoring the close request keeps the dialog open when the window is asked to close.
void TaskDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace vigilog::app
