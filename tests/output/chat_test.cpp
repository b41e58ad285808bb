// SplitChatLine and the chat rows.
#include "output/chat.h"

#include <gtest/gtest.h>

namespace vigilog {
namespace {

TEST(ChatTest, SplitExamples) {
  struct Case {
    std::string line;
    std::optional<ChatRow> row;
  };
  for (const Case& c : std::vector<Case>{
           {"- Чат: Wolf_77 : gg", ChatRow{"Wolf_77 :", " gg"}},
           {"@ Чат: Raven : на базу", ChatRow{"Raven :", " на базу"}},
           {"~ Чат: Raven : всем привет", ChatRow{"Raven :", " всем привет"}},
           {"Чат: Raven : a : b", ChatRow{"Raven :", " a : b"}},
           {"Чат сервера закрыт", std::nullopt},
           {"x : y Чат: Raven", std::nullopt},  // " : " before "Чат"
           {"Чат : x", std::nullopt},           // speaker count 0
           {"Чат:  : x", ChatRow{" :", " x"}},
           // Only the first "Чат: " is removed; a later one stays in the
           // message.
           {"Чат: Raven : Чат: hi", ChatRow{"Raven :", " Чат: hi"}},
           // Positions count characters: a Cyrillic nick is cut like a Latin
           // one.
           {"~ Чат: Ворон : привет", ChatRow{"Ворон :", " привет"}},
       }) {
    EXPECT_EQ(SplitChatLine(c.line), c.row) << c.line;
  }
}

TEST(ChatTest, RowsInOrderAndNoneWhenNoLineGivesOne) {
  LineViews lines = {
      "~ Чат: Raven : привет", "Чат сервера закрыт", "- Чат: Wolf_77 : gg"};
  EXPECT_EQ(BuildChatRows(lines), (std::vector<ChatRow>{{"Raven :", " привет"},
                                                        {"Wolf_77 :", " gg"}}));
  EXPECT_TRUE(BuildChatRows({"Чат сервера закрыт"}).empty());
  EXPECT_EQ(kChatEmpty, "Чат пуст");
}

}  // namespace
}  // namespace vigilog
