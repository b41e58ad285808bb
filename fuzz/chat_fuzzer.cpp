// libFuzzer target: the chat split. Any text must split without a crash into
// valid UTF-8 parts whose speaker is a non-empty piece of the line; a chat
// line built the way the server writes one ("<mark> Чат: <nick> : <text>")
// must give back exactly «<nick> :» and « <text>».
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "output/chat.h"
#include "text/cp1251.h"

namespace {

using vigilog::fuzz::Require;

constexpr std::string_view kChat = "Чат";

void CheckAnyLine(std::string_view line) {
  const std::optional<vigilog::ChatRow> row = vigilog::SplitChatLine(line);
  const std::vector<vigilog::ChatRow> rows = vigilog::BuildChatRows({line});
  Require(rows.size() == (row ? 1u : 0u) && (!row || rows[0] == *row), "the rows are the split lines");
  if (!row) return;
  Require(!row->speaker.empty(), "a row has a speaker");
  if (vigilog::IsValidUtf8(line)) {
    Require(vigilog::IsValidUtf8(row->speaker) && vigilog::IsValidUtf8(row->message), "UTF-8 in, UTF-8 out");
    Require(line.find(row->speaker) != std::string_view::npos, "the speaker is a piece of the line");
    Require(row->speaker.size() + row->message.size() <= line.size(), "the parts are no longer than the line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int mode = in.ConsumeIntegralInRange(0, 4);
  if (mode == 4) {
    CheckAnyLine(in.ConsumeRemainingBytesAsString());
    return 0;
  }
  // A line as the server writes it, with one of its chat marks.
  static constexpr const char* kMarks[] = {"", "- ", "@ ", "~ "};
  const std::string nick = in.ConsumeRandomLengthString(64);
  const std::string text = in.ConsumeRemainingBytesAsString();
  const std::string line = std::string(kMarks[mode]) + std::string(kChat) + ": " + nick + " : " + text;
  CheckAnyLine(line);

  // Where the rule is unambiguous: the first " : " is the one after the
  // nick, and neither part holds another "Чат" that a mark removal could take.
  const std::size_t nick_at = std::string_view(kMarks[mode]).size() + kChat.size() + 2;
  const bool plain = vigilog::IsValidUtf8(line) && line.find(" : ") == nick_at + nick.size() &&
                     nick.find(kChat) == std::string::npos && text.find(kChat) == std::string::npos;
  if (plain) {
    const std::optional<vigilog::ChatRow> row = vigilog::SplitChatLine(line);
    Require(row.has_value(), "a chat line gives a row");
    Require(row->speaker == nick + " :", "the speaker is the nick and its colon");
    Require(row->message == " " + text, "the message is the text after the colon");
  }
  return 0;
}
