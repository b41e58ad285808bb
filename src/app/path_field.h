// A one-line path field with a browse button: a folder field (folder dialog)
// or a file-name field (file-open dialog).
#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace vigilog::app {

class PathField : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { kFolder, kFile };

  PathField(Kind kind, const QString& dialog_caption,
            QWidget* parent = nullptr);

  QString text() const;
  // Sets the text without emitting edited.
  void SetText(const QString& text);

  // File fields: the dialog's filter and default suffix.
  void SetFileFilter(const QString& filter, const QString& default_suffix);
  // File fields: the folder the dialog starts in (asked just before it opens).
  void SetStartFolderSource(std::function<QString()> source) {
    start_folder_ = std::move(source);
  }

  QLineEdit* line_edit() const { return edit_; }
  QToolButton* browse_button() const { return browse_; }

 signals:
  // The user typed or chose a path.
  void edited();

 private:
  void Browse();

  Kind kind_;
  QString caption_;
  QString filter_;
  QString default_suffix_;
  std::function<QString()> start_folder_;
  QLineEdit* edit_;
  QToolButton* browse_;
};

}  // namespace vigilog::app
