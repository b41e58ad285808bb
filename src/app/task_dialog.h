// A modal question with custom buttons, optional radio buttons and an optional
// check box, that the user can leave only through one of its buttons.
#pragma once

#include <QDialog>
#include <QMap>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QVBoxLayout;

namespace vigilog::app {

class TaskDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Icon { kInformation, kWarning };

  TaskDialog(QWidget* parent, const QString& title, Icon icon,
             const QString& text);

  // Buttons appear left to right in the order added; Run() returns the id.
  void AddButton(int id, const QString& caption, bool is_default = false);
  void AddRadioButton(int id, const QString& caption, bool checked = false);
  void SetVerificationText(const QString& caption);

  int Run();
  int SelectedRadio() const;
  bool VerificationChecked() const;
  QAbstractButton* Button(int id) const { return buttons_.value(id); }
  QAbstractButton* RadioButton(int id) const;
  QCheckBox* VerificationBox() const { return verification_; }

 signals:
  void radioSelected(int id);

 protected:
  // Escape and the window's close box lead nowhere: only the buttons answer.
  void reject() override {}
  void closeEvent(QCloseEvent* event) override;

 private:
  QVBoxLayout* radio_layout_ = nullptr;
  QButtonGroup* radios_ = nullptr;
  QCheckBox* verification_ = nullptr;
  QDialogButtonBox* button_box_ = nullptr;
  QMap<int, QAbstractButton*> buttons_;
};

}  // namespace vigilog::app
