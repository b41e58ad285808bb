// Editor grid of one weapon table: the title row and the weapon names are the
// fixed header cells, the nine cells of the three ammunition slots are edited
// in place.
#pragma once

#include <QTableWidget>

#include "tables/weapon_table.h"

namespace vigilog::app {

class TableEditor : public QTableWidget {
  Q_OBJECT
 public:
  TableEditor(Edition edition, QWidget* parent = nullptr);

  Edition edition() const { return edition_; }

  // Shows a table; the slots beyond the shown rows are kept for Table().
  void Load(const WeaponTable& table);
  // The table as edited: shown cells from the grid, the rest as loaded.
  WeaponTable Table() const;
  // Widens every column, the weapon-name column included, to its widest text
  // plus 4 pixels.
  void FitColumns();

  // Text of grid cell (row, column) in the table's own numbering (row 0: the
  // titles, column 0: the weapon names).
  QString CellText(int row, int column) const;
  // Moves the cursor from the current cell as Enter does; `editor`, when
  // given, is the open cell editor whose text is kept first.
  void MoveOnEnter(QWidget* editor = nullptr);

 signals:
  // The user changed the text of a cell editor.
  void edited();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Edition edition_;
  WeaponTable table_;
};

}  // namespace vigilog::app
