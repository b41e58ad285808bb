// Copy texts and the rules of the copy menus.
#include "output/copy_texts.h"

#include <gtest/gtest.h>

namespace vigilog {
namespace {

// Cells are joined by tabs and rows end with "\r\n" unless there is a single row, and a cell
// holding "\r" is quoted; the fragment table's row range includes both ends.
TEST(CopyTextsTest, GridFormat) {
  EXPECT_EQ(GridCopyText({{"a", "b", "c"}}), "a\tb\tc");
  EXPECT_EQ(GridCopyText({{"a", "b"}, {"c", ""}}), "a\tb\r\nc\t\r\n");
  EXPECT_EQ(GridCopyText({{"x\ry", "z"}}), "\"x\ry\"\tz");
  FragTable t;
  t.columns = 2;
  for (const char* text : {"r0a", "r0b", "r1a", "r1b", "r2a", "r2b"}) t.Add(text);
  EXPECT_EQ(FragTableCopyText(t, 1, 2), "r1a\tr1b\r\nr2a\tr2b\r\n");
  EXPECT_EQ(FragTableCopyText(t, 0, 0), "r0a\tr0b");
}

// The address is taken only when the entry contains "blocked" and a bracketed address; otherwise
// the whole text is copied.
TEST(CopyTextsTest, PlayerEntry) {
  EXPECT_EQ(PlayerEntryCopyText("Raven"), "Raven");
  EXPECT_EQ(PlayerEntryCopyText("Client Raven (10.0.0.5) blocked"), "10.0.0.5");
  EXPECT_EQ(PlayerEntryCopyText("Client Raven blocked"),
            "Client Raven blocked");
  EXPECT_EQ(PlayerEntryCopyText("blocked_one"), "blocked_one");
  // Without "blocked" a nick that looks like an address stays whole.
  EXPECT_EQ(PlayerEntryCopyText("1.2.3.4_fan"), "1.2.3.4_fan");
}

// Any entry containing "blocked" gets the IP caption, even "blocked_one", whose copy text is the
// whole entry.
TEST(CopyTextsTest, PlayerMenu) {
  using S = MenuItemState;
  EXPECT_EQ(PlayerMenuState("Raven", true, true),
            (S{true, true, "Копировать ник"}));
  EXPECT_EQ(PlayerMenuState("Client Raven (10.0.0.5) blocked", true, true),
            (S{true, true, "Копировать IP"}));
  EXPECT_EQ(PlayerMenuState("blocked_one", true, true),
            (S{true, true, "Копировать IP"}));
  EXPECT_FALSE(PlayerMenuState("---- ВСЕ ИГРОКИ ----", true, false).visible);
  EXPECT_FALSE(
      PlayerMenuState(std::nullopt, false, false).visible);  // before any log
  EXPECT_EQ(PlayerMenuState(std::nullopt, true, false).caption,
            "Копировать ник");
}

// The shots menu is hidden for (1, 1) and its caption turns plural when the second count is above
// one.
TEST(CopyTextsTest, OtherMenus) {
  EXPECT_FALSE(TextMenuState(false, false).visible);
  EXPECT_EQ(TextMenuState(true, false),
            (MenuItemState{true, false, "Копировать"}));
  EXPECT_TRUE(TextMenuState(true, true).enabled);
  EXPECT_FALSE(ShotsMenuState(1, 1).visible);
  EXPECT_EQ(ShotsMenuState(9, 1).caption, "Копировать строку");
  EXPECT_EQ(ShotsMenuState(9, 3).caption, "Копировать строки");
  EXPECT_TRUE(ShotsMenuState(9, 3).visible);
  EXPECT_FALSE(ChatMenuState(false).visible);
  EXPECT_TRUE(ChatMenuState(true).visible);
}

}  // namespace
}  // namespace vigilog
