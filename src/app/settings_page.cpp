// The settings page: load, save, cancel and the changed state.
#include "app/settings_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/index_panel.h"
#include "app/keep_panel.h"
#include "app/options_panel.h"
#include "app/table_editor.h"
#include "settings/settings_store.h"
#include "tables/ini_file.h"

namespace vigilog::app {

// The tabs are added in this order: the options panel, the three weapon tables, then the index and
// keep panels. Any edit in a table grid, or any change in the options panel, marks the page
// changed.
SettingsPage::SettingsPage(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
  sub_pages_ = new QTabWidget(this);
  sub_pages_->setObjectName("SettingsSubPages");
  options_panel_ = new OptionsPanel(state_.options, sub_pages_);
  sub_pages_->addTab(options_panel_, "Настройки программы");
  // The pairs give the table tabs' order and captions.
  const std::array<std::pair<Edition, const char*>, 3> tables = {
      {{Edition::kSoC, "Таблица ТЧ"},
       {Edition::kCS, "Таблица ЧН"},
       {Edition::kCoP, "Таблица ЗП"}}};
  for (const auto& [edition, caption] : tables) {
    auto* editor = new TableEditor(edition, sub_pages_);
    editor->setObjectName(edition == Edition::kSoC  ? "SoC"
                          : edition == Edition::kCS ? "CS"
                                                    : "CoP");
    // editors_ is indexed by the edition's value, the same way table_editor() reads it, so each
    // edition must convert to 0, 1 or 2.
    editors_[static_cast<int>(edition)] = editor;
    sub_pages_->addTab(editor, caption);
    connect(editor, &TableEditor::edited, this, [this] { SetChanged(true); });
  }
  index_panel_ = new IndexPanel(state_, sub_pages_);
  sub_pages_->addTab(index_panel_, "Индекс логов");
  keep_panel_ = new KeepPanel(state_, sub_pages_);
  sub_pages_->addTab(keep_panel_, "Архив логов");
  connect(options_panel_, &OptionsPanel::changed, this,
          [this] { SetChanged(true); });

  auto* versions = new QLabel(
      "Поддерживаемые версии: 3.JET FR, 4.35, 4.60, 4.61, 4.62, 5.12, 5.12.29, "
      "5.12.30, 5.12.31. "
      "Для отображения данных игроков и расширенных данных необходимо на "
      "сервере периодически "
      "выполнять команду sv_listplayers ",
      this);
  versions->setWordWrap(true);
  save_ = new QPushButton("Сохранить", this);
  save_->setObjectName("ApplyButton");
  cancel_ = new QPushButton("Отменить", this);
  cancel_->setObjectName("AdvGlowButton1");
  // Stays disabled until SetChanged(true). "Сохранить" is always enabled.
  cancel_->setEnabled(false);
  connect(save_, &QPushButton::clicked, this,
          [this] { SaveOptions(/*with_tables=*/true); });
  connect(cancel_, &QPushButton::clicked, this, &SettingsPage::Cancel);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(versions, 1);
  bottom->addWidget(save_);
  bottom->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(sub_pages_, 1);
  layout->addLayout(bottom);
}

// Keeps the flag and the enabled state of "Отменить" together.
void SettingsPage::SetChanged(bool changed) {
  changed_ = changed;
  cancel_->setEnabled(changed);
}

void SettingsPage::LoadTables() {
  const WeaponTables tables = LoadWeaponTables(state_.config_dir);
  // Each editor takes the table of its own edition. The options are left as they are.
  for (TableEditor* editor : editors_) editor->Load(tables[editor->edition()]);
}

void SettingsPage::LoadOptions() {
  Settings loaded = vigilog::LoadOptions(state_.config_dir);
  for (TableEditor* editor : editors_)
    editor->Load(loaded.tables[editor->edition()]);
  // Copied in before the move, so the values read from the file never replace these two.
  loaded.options.asconsole = state_.options.asconsole;
  loaded.options.recentfile = state_.options.recentfile;
  state_.options = std::move(loaded.options);
  options_panel_->ShowOptions();
}

bool SettingsPage::SaveOptions(bool with_tables) {
  // Without with_tables a null pointer is passed, so the tables on disk are left as they are.
  WeaponTables tables;
  if (with_tables) {
    for (TableEditor* editor : editors_)
      tables[editor->edition()] = editor->Table();
  }
  try {
    const Options saved = vigilog::SaveOptions(
        state_.config_dir, state_.options, with_tables ? &tables : nullptr);
    // Only hims is taken from the saved result; the rest of the options stay as the page holds
    // them.
    state_.options.hims = saved.hims;
  } catch (const IniWriteError& error) {
    QMessageBox::critical(window(), QString(),
                          QString::fromStdString(error.what()));
    // The changed flag stays set, so "Отменить" remains available after a refused write.
    return false;
  }
  options_panel_->ShowOptions();
  SetChanged(false);
  return true;
}

void SettingsPage::OptionsChangedElsewhere() {
  options_panel_->ShowOptions();
  SetChanged(true);
}

void SettingsPage::Cancel() {
  // Reloads the tables and the options from disk, dropping every unsaved edit. LoadOptions does
  // not clear the flag itself, so it is cleared here.
  LoadOptions();
  SetChanged(false);
}

void SettingsPage::FitTableColumns() {
  for (TableEditor* editor : editors_) editor->FitColumns();
}

}  // namespace vigilog::app
