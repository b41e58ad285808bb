// The grids' editing rules: key filter, Enter navigation, slot colours.
#include "tables/table_editing.h"

#include <gtest/gtest.h>

namespace vigilog {
namespace {

// Each case gives a typed character, the expected action and, for inserts, the character that
// lands in the cell. Digits, point, semicolon, space and backspace (8) go in, a comma goes in as a
// point, Enter (13) moves on, and letters, minus and colon are dropped.
TEST(TableEditing, KeyFilter) {
  struct Case {
    char32_t key;
    CellKeyAction action;
    char ch;
  };
  const Case cases[] = {
      {'5', CellKeyAction::kInsert, '5'}, {'.', CellKeyAction::kInsert, '.'},
      {',', CellKeyAction::kInsert, '.'}, {';', CellKeyAction::kInsert, ';'},
      {' ', CellKeyAction::kInsert, ' '}, {8, CellKeyAction::kInsert, 8},
      {13, CellKeyAction::kMoveNext, 0},  {'a', CellKeyAction::kDrop, 0},
      {U'ж', CellKeyAction::kDrop, 0},    {'-', CellKeyAction::kDrop, 0},
      {':', CellKeyAction::kDrop, 0},
  };
  for (const Case& c : cases) {
    const CellKeyResult r = FilterTableCellKey(c.key);
    // The key is streamed as its number so that a failing case can be identified.
    EXPECT_EQ(r.action, c.action) << static_cast<int>(c.key);
    if (c.action == CellKeyAction::kInsert) {
      EXPECT_EQ(r.ch, c.ch);
    }
  }
}

// The second argument is the last row. Row 5 moves to 6 in the same column, and the last row 27
// wraps to row 1 of the next column. From row 31 of column 9 with last row 31, the cursor goes
// back to (1,1); with last row 32, it simply moves down.
TEST(TableEditing, EnterMovesDownThenToTheNextColumnThenBackToTheStart) {
  EXPECT_EQ(NextCellOnEnter({5, 2}, 27), (GridCell{6, 2}));
  EXPECT_EQ(NextCellOnEnter({27, 2}, 27), (GridCell{1, 3}));
  EXPECT_EQ(NextCellOnEnter({31, 9}, 31), (GridCell{1, 1}));
  EXPECT_EQ(NextCellOnEnter({31, 9}, 32), (GridCell{32, 9}));
}

// Row 0 and column 0 are headers: they cannot be edited and keep the default colour. Data cells
// are coloured by column in three groups, 1 to 3, 4 to 6 and 7 to 9, sampled here at each group's
// first and last column.
TEST(TableEditing, CellsAndColours) {
  EXPECT_FALSE(IsEditableCell({0, 3}));
  EXPECT_FALSE(IsEditableCell({4, 0}));
  EXPECT_TRUE(IsEditableCell({1, 9}));
  EXPECT_EQ(TableCellBackground({0, 2}), kDefaultColour);
  EXPECT_EQ(TableCellBackground({3, 0}), kDefaultColour);
  EXPECT_EQ(TableCellBackground({1, 1}), Rgb(131, 202, 255));
  EXPECT_EQ(TableCellBackground({1, 3}), Rgb(131, 202, 255));
  EXPECT_EQ(TableCellBackground({9, 4}), Rgb(255, 202, 131));
  EXPECT_EQ(TableCellBackground({9, 6}), Rgb(255, 202, 131));
  EXPECT_EQ(TableCellBackground({2, 7}), Rgb(172, 204, 0));
  EXPECT_EQ(TableCellBackground({2, 9}), Rgb(172, 204, 0));
}

}  // namespace
}  // namespace vigilog
