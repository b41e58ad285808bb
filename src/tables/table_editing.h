// The editing rules of the three weapon-table grids, as plain functions so
// that the desktop grids only translate events.
#pragma once

#include "settings/colour.h"
#include "tables/weapon_table.h"

namespace vigilog {

enum class CellKeyAction {
  kInsert,    // put `ch` into the cell (Backspace included, as 8)
  kDrop,      // swallow the key
  kMoveNext,  // Enter: move as NextCellOnEnter says instead of typing
};
struct CellKeyResult {
  CellKeyAction action;
  char ch = 0;
};

// Key filter while a limit or AP cell is edited: Backspace (8), space, ".",
// "0".."9" and ";" pass; "," becomes "."; Enter moves; anything else is dropped.
CellKeyResult FilterTableCellKey(char32_t key);

struct GridCell {
  int row;  // 0 is the title row
  int col;  // 0 is the weapon-name column
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

// Enter in a cell: one row down; from the last shown row to row 1 of the
// next column; from the last column's last row to row 1, column 1.
GridCell NextCellOnEnter(GridCell current, int rows_shown);

// Whether the grid lets the user edit the cell (columns 1..9, rows 1..).
bool IsEditableCell(GridCell cell);

// Background of a data cell: RGB(131,202,255) for columns 1-3 (first
// ammunition), RGB(255,202,131) for 4-6, RGB(172,204,0) for 7-9;
// kDefaultColour (the grid's fixed look) for the title row and column 0.
Colour TableCellBackground(GridCell cell);

}  // namespace vigilog
