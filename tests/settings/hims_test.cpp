// The HitImpulse list: normal form and the field's input rules.
#include "settings/hims.h"

#include <gtest/gtest.h>

#include "settings/options.h"

namespace vigilog {
namespace {

// The output always ends in a semicolon unless the list is empty, and a space before a semicolon
// is dropped. A doubled semicolon turns its second one into a space, and a run of spaces loses
// one. So "10;;20;" becomes "10; 20;" and three spaces become two.
TEST(Hims, Normalise) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"10;20", "10;20;"},
      {"10;;20;", "10; 20;"},
      {"10;  20;", "10; 20;"},
      {"10 ;20 ;", "10;20;"},
      {";;;", "; ;"},           // one pass: semicolon, space, semicolon
      {"10;   20;", "10;  20;"},  // three spaces become two
      {"10 ;;20", "10; 20;"},
      {"", ""},                 // an empty list stays empty
      {kDefaultHims, kDefaultHims},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseHims(c.in), c.out) << c.in;
}

// Digits, space, semicolon and backspace (8) pass unchanged. A comma becomes a point and a colon a
// semicolon. Letters, Enter (13) and non-ASCII letters are dropped, and ch is checked only for
// inserts.
TEST(Hims, KeyFilter) {
  struct Case {
    char32_t key;
    HimsKeyAction action;
    char ch;
  };
  const Case cases[] = {
      {'7', HimsKeyAction::kInsert, '7'}, {' ', HimsKeyAction::kInsert, ' '},
      {';', HimsKeyAction::kInsert, ';'}, {8, HimsKeyAction::kInsert, 8},
      {',', HimsKeyAction::kInsert, '.'}, {'.', HimsKeyAction::kInsert, '.'},
      {':', HimsKeyAction::kInsert, ';'}, {'a', HimsKeyAction::kDrop, 0},
      {13, HimsKeyAction::kDrop, 0},      {U'ю', HimsKeyAction::kDrop, 0},
  };
  for (const Case& c : cases) {
    const HimsKeyResult r = FilterHimsKey(c.key);
    EXPECT_EQ(r.action, c.action) << static_cast<int>(c.key);
    if (c.action == HimsKeyAction::kInsert) {
      EXPECT_EQ(r.ch, c.ch);
    }
  }
}

// Each space just before a semicolon is removed. The caret keeps its number, but is pulled back to
// the new length when it lies past it: 9 becomes 6 for the six-character result.
TEST(Hims, SpaceBeforeSemicolonGoesAtOnceAndTheCaretStays) {
  int caret = 3;
  EXPECT_EQ(ApplyHimsEditRule("10 ;20", &caret), "10;20");
  EXPECT_EQ(caret, 3);
  caret = 9;
  EXPECT_EQ(ApplyHimsEditRule("1 ;2 ;3 ;", &caret), "1;2;3;");
  EXPECT_EQ(caret, 6);  // never beyond the shorter text
}

}  // namespace
}  // namespace vigilog
