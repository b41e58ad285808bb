/*
 * Builds the settings box for keeping the followed log's server sessions: a checkbox that switches
 * keeping on and a folder field, both filled from the options file when the panel is made. Every
 * edit ends in Save. Save compares the boxes with settings_, writes only a real change and emits
 * changed() once the write has succeeded. A failed write reports the error and puts the boxes back
 * to settings_, so settings_ stays what is in force. ShowState shows or hides a status line under
 * the box.
 */
#include "app/keep_panel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "app/path_field.h"
#include "app/qt_text.h"
#include "settings/settings_store.h"
#include "tables/ini_file.h"

namespace vigilog::app {

KeepPanel::KeepPanel(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  // settings_ is read before the widgets exist so they can start from it. The setChecked below
  // runs before the toggled connection is made, so it does not call Save.
  settings_ = ReadKeepSettings(state_.config_dir / kOptionsFileName);
  auto* group = new QGroupBox(QStringLiteral("Архив логов сервера"), this);
  on_ = new QCheckBox(
      QStringLiteral("Сохранять каждую сессию сервера в отдельный файл, пока включено слежение за логом"),
      group);
  on_->setObjectName(QStringLiteral("KeepOn"));
  on_->setChecked(settings_.on);
  folder_ = new PathField(PathField::Kind::kFolder, QStringLiteral("Папка архива логов"), group);
  folder_->setObjectName(QStringLiteral("KeepFolder"));
  folder_->SetText(Qs(settings_.folder));
  auto* about = new QLabel(
      QStringLiteral("Сервер стирает свой лог при каждом запуске. Архив хранит байт в байт каждую "
                     "сессию сервера в файле с датой и временем её начала; запись всего лога "
                     "командой flush добавляет в архив только новые строки."),
      group);
  about->setWordWrap(true);
  state_label_ = new QLabel(group);
  state_label_->setObjectName(QStringLiteral("KeepState"));
  state_label_->setWordWrap(true);
  state_label_->hide();
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(on_);
  inner->addWidget(folder_);
  inner->addWidget(about);
  inner->addWidget(state_label_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addStretch(1);
  connect(on_, &QCheckBox::toggled, this, &KeepPanel::Save);
  // Typing saves when the field is left; a folder chosen in the dialog at once.
  connect(folder_->line_edit(), &QLineEdit::editingFinished, this, &KeepPanel::Save);
  connect(folder_, &PathField::edited, this, [this] {
    if (!folder_->line_edit()->hasFocus()) Save();
  });
}

void KeepPanel::Save() {
  KeepSettings next{on_->isChecked(), folder_->text().trimmed().toStdString()};
  // Returning on no change stops a second signal for the same edit from writing the file and
  // emitting changed() again.
  if (next.on == settings_.on && next.folder == settings_.folder) return;
  // Switching on with no folder is saved as off, with a hint shown in the status line.
  if (next.on && next.folder.empty()) {
    ShowState(QStringLiteral("Укажите папку архива."));
    next.on = false;
  }
  try {
    WriteKeepSettings(state_.config_dir / kOptionsFileName, next);
  } catch (const IniWriteError& error) {
    // The error box is parented to the window so it sits over the settings page.
    QMessageBox::critical(window(), QString(), Qs(error.what()));
    // The boxes show what is in force.
    const QSignalBlocker block_on(on_);
    on_->setChecked(settings_.on);
    folder_->SetText(Qs(settings_.folder));
    return;
  }
  // The blocker stops this untick from running Save again through toggled.
  if (!next.on) {
    const QSignalBlocker block_on(on_);
    on_->setChecked(false);
  }
  // settings_ moves on only after a successful write, so a failure leaves the previous settings in
  // force.
  settings_ = next;
  emit changed();
}

void KeepPanel::ShowState(const QString& text) {
  state_label_->setText(text);
  // An empty text hides the label so no blank row is left in the box.
  state_label_->setVisible(!text.isEmpty());
}

}  // namespace vigilog::app
