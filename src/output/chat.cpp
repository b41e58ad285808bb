// SplitChatLine counts positions in characters, as the chat rule is stated,
// so it works on code points rather than on UTF-8 bytes.
#include "output/chat.h"

#include "players/whole_value.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

std::u32string Decode(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t len = 1;
    out.push_back(detail::DecodeAt(utf8, pos, &len));
    pos += len;
  }
  return out;
}

std::string Encode(const std::u32string& s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) AppendUtf8(cp, out);
  return out;
}

// 1-based position of the first occurrence, 0 when absent.
long Pos(const std::u32string& what, const std::u32string& s) {
  std::size_t p = s.find(what);
  return p == std::u32string::npos ? 0 : static_cast<long>(p) + 1;
}

// Removes `count` characters from 1-based `index` on (clipped to the text).
void Delete(std::u32string& s, long index, long count) {
  if (index < 1 || count <= 0 || index > static_cast<long>(s.size())) return;
  s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

}  // namespace

std::optional<ChatRow> SplitChatLine(std::string_view line) {
  std::u32string s = Decode(line);
  const long a = Pos(U" : ", s);
  const long b = Pos(U"Чат", s);
  const long count = a - b - 3;
  const long start = b + 5;  // 1-based
  if (count <= 0 || start > static_cast<long>(s.size())) return std::nullopt;
  std::u32string speaker = s.substr(static_cast<std::size_t>(start - 1),
                                    static_cast<std::size_t>(count));
  if (speaker.empty()) return std::nullopt;

  for (const char32_t* marker :
       {U"- Чат: ", U"@ Чат: ", U"~ Чат: ", U"Чат: "}) {
    std::u32string m(marker);
    long p = Pos(m, s);
    if (p > 0) Delete(s, p, static_cast<long>(m.size()));
  }
  const long d = Pos(speaker, s);
  Delete(s, 1, d + static_cast<long>(speaker.size()) - 1);
  return ChatRow{Encode(speaker), Encode(s)};
}

std::vector<ChatRow> BuildChatRows(
    const LineViews& chat_lines) {
  std::vector<ChatRow> rows;
  for (std::string_view line : chat_lines) {
    if (auto row = SplitChatLine(line)) rows.push_back(std::move(*row));
  }
  return rows;
}

}  // namespace vigilog
