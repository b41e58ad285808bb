// vigilog-cli chat end to end: the rows of SplitChatLine over ChatLines.
#include <nlohmann/json.hpp>

#include "support/cli_test.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

class CliChatTest : public testing::CliTest {};

// Of the four lines only the two that carry "Чат:" after a leading mark become rows, since "Чат
// сервера закрыт" has no such colon. Each row is split at the first " : " after the nick: the
// colon stays with the nick, and the message keeps its leading space and any later " : ".
// Wolf_77's line gives "Wolf_77 :" and " a : b".
TEST_F(CliChatTest, ChatRows) {
  const auto log =
      Write("server.log", Utf8ToCp1251("'xrCore' build 3795\r\n"
                                       "~ Чат: Raven : всем привет\r\n"
                                       "Чат сервера закрыт\r\n"
                                       "- Чат: Wolf_77 : a : b\r\n"));
  auto r = Cli({"--json", "chat", log.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      nlohmann::json::parse(r.out),
      nlohmann::json::parse(
          R"({"rows": [["Raven :", " всем привет"], ["Wolf_77 :", " a : b"]]})"));
  r = Cli({"chat", log.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The text form joins the nick and the message with a tab and ends each row with a newline.
  EXPECT_EQ(r.out, "Raven :\t всем привет\nWolf_77 :\t a : b\n");
}

// A log with no chat rows still succeeds: text prints "Чат пуст" and JSON gives an empty rows
// array.
TEST_F(CliChatTest, ChatEmpty) {
  const auto log = Write("server.log", "Raven connected\r\nЧат closed\r\n");
  auto r = Cli({"chat", log.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Чат пуст\n");
  r = Cli({"--json", "chat", log.string()});
  EXPECT_EQ(nlohmann::json::parse(r.out),
            nlohmann::json::parse(R"({"rows": []})"));
  // A file with the .doc extension is refused as a log with status 1, and a missing log argument
  // is wrong usage with status 2.
  EXPECT_EQ(Cli({"chat", Write("x.doc", "").string()}).status, 1);
  EXPECT_EQ(Cli({"chat"}).status, 2);
}

}  // namespace
}  // namespace vigilog
