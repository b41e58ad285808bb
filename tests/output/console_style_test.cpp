// ConsoleLineStyle: three steps, each overriding the one before.
#include "output/console_style.h"

#include <gtest/gtest.h>

namespace vigilog {
namespace {

// Blanks before '#' or ';' make a comment, but tabs do not; '#' at the first column is kHash;
// session text outranks a leading '#'; matching is case-sensitive; "- " counts only at the first
// column.
TEST(ConsoleStyleTest, Examples) {
  struct Case {
    std::string line;
    ConsoleStyle style;
  };
  for (const Case& c : std::vector<Case>{
           {"", ConsoleStyle::kNone},
           {"# srv: connected", ConsoleStyle::kHash},
           {"  ; note", ConsoleStyle::kComment},
           {"  # note", ConsoleStyle::kComment},
           {"\t# note", ConsoleStyle::kPlain},  // tabs are not skipped
           {"! Cannot open file", ConsoleStyle::kBang},
           {"* [win32]: free[...]", ConsoleStyle::kStar},
           {"= x", ConsoleStyle::kEquals},
           {"~ Чат: Raven : hi", ConsoleStyle::kTilde},
           {"$ money", ConsoleStyle::kDollar},
           {"@ Чат: x", ConsoleStyle::kAt},
           {"- killed by Wolf_77 from wpn", ConsoleStyle::kDashSession},
           {" - killed by Wolf_77 from wpn", ConsoleStyle::kPlain},
           {"(name: Raven), (session id: 51)", ConsoleStyle::kDashSession},
           {"# (name: Raven), (session_id: 51)", ConsoleStyle::kDashSession},
           {"; Session id", ConsoleStyle::kComment},  // case-sensitive
           {"plain", ConsoleStyle::kPlain},
           {"   ", ConsoleStyle::kPlain},
       }) {
    EXPECT_EQ(ConsoleLineStyle(c.line), c.style) << c.line;
  }
}

// Comment and hash share one colour and differ only in italics; dollar and at are bold; plain
// falls back to kDefaultColour.
TEST(ConsoleStyleTest, Looks) {
  ConsoleLook comment = ConsoleStyleLook(ConsoleStyle::kComment);
  EXPECT_EQ(comment.text, Rgb(94, 183, 182));
  EXPECT_TRUE(comment.italic);
  ConsoleLook hash = ConsoleStyleLook(ConsoleStyle::kHash);
  EXPECT_EQ(hash.text, Rgb(94, 183, 182));
  EXPECT_FALSE(hash.italic);
  EXPECT_EQ(ConsoleStyleLook(ConsoleStyle::kBang).text, Rgb(219, 0, 0));
  EXPECT_EQ(ConsoleStyleLook(ConsoleStyle::kStar).text, Rgb(128, 128, 128));
  EXPECT_EQ(ConsoleStyleLook(ConsoleStyle::kDashSession).text,
            Rgb(63, 209, 64));
  ConsoleLook dollar = ConsoleStyleLook(ConsoleStyle::kDollar);
  EXPECT_EQ(dollar.text, Rgb(255, 0, 255));
  EXPECT_TRUE(dollar.bold);
  EXPECT_TRUE(ConsoleStyleLook(ConsoleStyle::kAt).bold);
  EXPECT_EQ(ConsoleStyleLook(ConsoleStyle::kPlain).text, kDefaultColour);
}

}  // namespace
}  // namespace vigilog
