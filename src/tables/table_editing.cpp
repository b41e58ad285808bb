// Key filter, Enter navigation and cell colours of the weapon-table grids.
#include "tables/table_editing.h"

namespace vigilog {

CellKeyResult FilterTableCellKey(char32_t key) {
  if (key == 13) return {CellKeyAction::kMoveNext};
  if (key == 8 || key == ' ' || key == '.' || key == ';' || (key >= '0' && key <= '9')) {
    return {CellKeyAction::kInsert, static_cast<char>(key)};
  }
  if (key == ',') return {CellKeyAction::kInsert, '.'};
  return {CellKeyAction::kDrop};
}

GridCell NextCellOnEnter(GridCell current, int rows_shown) {
  if (current.row < rows_shown) return {current.row + 1, current.col};
  if (current.col < kWeaponTableColumns - 1) return {1, current.col + 1};
  return {1, 1};
}

bool IsEditableCell(GridCell cell) {
  return cell.row >= 1 && cell.col >= 1 && cell.col < kWeaponTableColumns;
}

Colour TableCellBackground(GridCell cell) {
  if (!IsEditableCell(cell)) return kDefaultColour;
  if (cell.col <= 3) return Rgb(131, 202, 255);
  if (cell.col <= 6) return Rgb(255, 202, 131);
  return Rgb(172, 204, 0);
}

}  // namespace vigilog
