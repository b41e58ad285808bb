// The modeless find dialog of the log view: search text, match case, whole
// word, direction (down preselected) and find next.
#pragma once

#include <QDialog>

#include "app/log_search.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vigilog::app {

class FindDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FindDialog(QWidget* parent = nullptr);

  void SetSearchText(const QString& text);
  QString SearchText() const;
  LogSearchOptions Options() const;
  // While a find runs the button waits for it.
  void SetBusy(bool busy);

  QLineEdit* text_edit() const { return edit_; }
  QCheckBox* match_case_box() const { return match_case_; }
  QCheckBox* whole_word_box() const { return whole_word_; }
  QRadioButton* up_button() const { return up_; }
  QRadioButton* down_button() const { return down_; }
  QPushButton* find_next_button() const { return find_next_; }

 signals:
  void findNext(const QString& text, const vigilog::app::LogSearchOptions& options);

 private:
  QLineEdit* edit_;
  QCheckBox* whole_word_;
  QCheckBox* match_case_;
  QRadioButton* up_;
  QRadioButton* down_;
  QPushButton* find_next_;
};

}  // namespace vigilog::app
