// Folder and file-name fields of the settings page.
#include "app/path_field.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace vigilog::app {

// The browse button's icon follows the kind: a folder icon for folder fields, a file-dialog icon
// for file fields.
PathField::PathField(Kind kind, const QString& dialog_caption, QWidget* parent)
    : QWidget(parent), kind_(kind), caption_(dialog_caption) {
  edit_ = new QLineEdit(this);
  browse_ = new QToolButton(this);
  browse_->setIcon(style()->standardIcon(kind == Kind::kFolder
                                             ? QStyle::SP_DirOpenIcon
                                             : QStyle::SP_FileDialogStart));
  browse_->setToolTip(dialog_caption);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(edit_, 1);
  layout->addWidget(browse_);
  // textEdited fires only on the user's typing, not on SetText, so edited comes only from the
  // user.
  connect(edit_, &QLineEdit::textEdited, this, &PathField::edited);
  connect(browse_, &QToolButton::clicked, this, &PathField::Browse);
}

QString PathField::text() const { return edit_->text(); }

void PathField::SetText(const QString& text) { edit_->setText(text); }

void PathField::SetFileFilter(const QString& filter,
                              const QString& default_suffix) {
  filter_ = filter;
  default_suffix_ = default_suffix;
}

void PathField::Browse() {
  QString chosen;
  if (kind_ == Kind::kFolder) {
    // The folder dialog starts at the folder now in the field.
    chosen = QFileDialog::getExistingDirectory(this, caption_, edit_->text());
  } else {
    QFileDialog dialog(this, caption_);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The filter is split on ";;", so "Logs (*.log);;All (*)" gives two name filters.
    dialog.setNameFilters(filter_.split(";;"));
    dialog.setDefaultSuffix(default_suffix_);
    // The dialog proposes the field's own file, in the log folder of the
    // settings.
    const QString folder = start_folder_ ? start_folder_() : QString();
    // With no source, or an empty folder from it, the dialog keeps its own starting folder.
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (!edit_->text().isEmpty()) dialog.selectFile(edit_->text());
    if (dialog.exec() == QDialog::Accepted &&
        !dialog.selectedFiles().isEmpty()) {
      chosen = dialog.selectedFiles().first();
    }
  }
  // A cancelled dialog leaves the field unchanged and emits nothing.
  if (chosen.isEmpty()) return;
  edit_->setText(QDir::toNativeSeparators(chosen));
  // Emitted here because setText does not fire textEdited.
  emit edited();
}

}  // namespace vigilog::app
