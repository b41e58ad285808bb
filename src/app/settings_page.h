// Page "Настройки": the options sub-page and the three weapon-table editors,
// with "Сохранить" and "Отменить" below them. The page holds the options in
// force (AppState::options) and knows whether it holds unsaved changes.
#pragma once

#include <QWidget>
#include <array>

#include "app/app_state.h"
#include "tables/weapon_table.h"

class QPushButton;
class QTabWidget;

namespace vigilog::app {

class IndexPanel;
class KeepPanel;
class OptionsPanel;
class TableEditor;

class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  SettingsPage(AppState& state, QWidget* parent = nullptr);

  // LoadOptions: the three tables into their grids, then the options from
  // options.ini into the controls. The log view's colour toggle and the
  // recent file stay as they are: they are not options of this page.
  void LoadOptions();
  // The three tables alone into their grids: the start-up's load, which
  // finds the options already read and shown.
  void LoadTables();
  // SaveOptions: with_tables for "Сохранить", without when the page is left
  // or the program closes. A refused write is shown and stops the save;
  // returns whether everything was written.
  bool SaveOptions(bool with_tables);
  // Shows state.options again after something else changed them (the
  // edition dialog's "Больше не спрашивать"), as a change of the page.
  void OptionsChangedElsewhere();

  bool changed() const { return changed_; }
  void SetChanged(bool changed);
  // Widens the grids' columns to their texts (start-up only).
  void FitTableColumns();

  OptionsPanel* options_panel() const { return options_panel_; }
  TableEditor* table_editor(Edition edition) const {
    return editors_[static_cast<int>(edition)];
  }
  QTabWidget* sub_pages() const { return sub_pages_; }
  IndexPanel* index_panel() const { return index_panel_; }
  KeepPanel* keep_panel() const { return keep_panel_; }
  QPushButton* save_button() const { return save_; }
  QPushButton* cancel_button() const { return cancel_; }

 private:
  void Cancel();

  AppState& state_;
  bool changed_ = false;
  QTabWidget* sub_pages_;
  OptionsPanel* options_panel_;
  std::array<TableEditor*, 3> editors_{};
  IndexPanel* index_panel_ = nullptr;
  KeepPanel* keep_panel_ = nullptr;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace vigilog::app
