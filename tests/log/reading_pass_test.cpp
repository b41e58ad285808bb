// The chunked reading pass against the whole-buffer decoder and the line
// grammar applied line by line: chunk cuts, the survey's encoding guess and
// the sparse line index must never change a result. Also the refusal of a
// log that would not fit in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/decode.h"
#include "log/grammar.h"
#include "log/open_file_log.h"
#include "support/temp_dir.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

using Strings = std::vector<std::string>;

// Copies a vector of views into owned strings, so that the views kept by the loaded log compare
// with EXPECT_EQ against the reference vectors.
Strings S(const std::vector<std::string_view>& v) {
  return Strings(v.begin(), v.end());
}

// Lines of a decoded text as the grammar defines them.
Strings SplitLines(std::string_view t) {
  // Each of "\n", "\r" and "\r\n" ends one line, so "a\r\nb\rc" gives {"a", "b", "c"}; "\n\r" is
  // two endings and leaves an empty line between them.
  Strings out;
  std::size_t start = 0, i = 0;
  while (i < t.size()) {
    if (t[i] == '\n' || t[i] == '\r') {
      out.emplace_back(t.substr(start, i - start));
      // The pair "\r\n" is skipped as one ending only when the '\n' directly follows; a '\r' as
      // the last byte of the text ends its line alone.
      i += (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  // A final piece without an ending is still a line, but an ending at the very end adds no empty
  // line: "a\n" gives {"a"} and "a\nb" gives {"a", "b"}.
  if (start < t.size()) out.emplace_back(t.substr(start));
  return out;
}

// Expected results, found by decoding the whole buffer at once and classifying line by line, with
// none of the reader's chunking or indexing.
struct Reference {
  Strings lines, kill, chat, session;
};

// One line may add up to three kill entries, in the order hit, him, dst, and lines keep their file
// order, so the loaded log's lists must match in order as well as content.
Reference ReferenceOf(const std::string& bytes) {
  Reference r;
  r.lines = SplitLines(DecodeLogBytes(bytes));
  for (const std::string& line : r.lines) {
    const LineClass c = ClassifyLine(line);
    if (c.hit_dialect) r.kill.emplace_back(c.hit_line);
    if (c.him_dialect) r.kill.emplace_back(c.him_line);
    if (c.dst) r.kill.emplace_back(c.dst_line);
    if (c.chat) r.chat.emplace_back(c.line);
    if (c.session) r.session.emplace_back(c.line);
  }
  return r;
}

// Writes the mark FF FE, then the low and high byte of each code point from 1-, 2- or 3-byte
// UTF-8; for example "И" (D0 98) gives (0x10 << 6) | 0x18 = 0x418, written as 18 04.
std::string Utf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    std::size_t len = 1;
    if (c >= 0xE0) {
      cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
      len = 3;
    } else if (c >= 0xC0) {
      cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
      len = 2;
    }
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
    i += len;
  }
  return out;
}

// About `bytes` of UTF-8 log text, with `eol` after each line; every 97th
// line is a line of 300 KB, so that some lines cross the reader's chunks.
std::string Body(std::size_t bytes, const std::string& eol) {
  std::string s;
  // Stops once the size reaches `bytes`, so the text can exceed it by one whole line; the nick
  // cycles over 37 numbers and i % 6 picks one of six line shapes.
  for (int i = 0; s.size() < bytes; ++i) {
    const std::string n = "Игрок_" + std::to_string(i % 37);
    switch (i % 6) {
      case 0:
        s += n + " killed by Wolf_" + std::to_string(i % 5) +
             " from mp_wpn_ak74 HT=2 BT=9 HIT=0.63 AP=0.80 HIM=80.01";
        break;
      case 1:
        s += "Чат: " + n + ": привет — №" + std::to_string(i) + " «ok»";
        break;
      case 2:
        s += "(name: " + n + "), (session id: " + std::to_string(i) + ")";
        break;
      case 3:
        // An empty line, so every sixth line of the body is empty.
        s += "";
        break;
      case 4:
        s += n + " connected";
        break;
      default:
        s += "# srv: " + n + " killed by " + n +
             " from mp_wpn_g36 HT=5 BT=20 HIT=0.59 AP=0.80 HIM=68.52";
    }
    if (i % 97 == 96) s += std::string(300 << 10, 'x');
    s += eol;
  }
  return s;
}

TEST(ReadingPassTest, ChunksGiveTheResultOfTheWholeBuffer) {
  testing::TempDir dir;
  // Nine MiB, 9 << 20 = 9437184 bytes, so that, as the Body comment says, lines cross the reader's
  // chunks.
  const std::size_t size = std::size_t{9} << 20;
  const std::string crlf = Body(size, "\r\n");
  std::string utf8_bad_late = Body(size, "\n");
  // One byte that cannot appear in UTF-8, placed ten bytes before the end, far from the start of
  // the file; the loaded text must still equal what DecodeLogBytes makes of the whole buffer.
  utf8_bad_late.insert(utf8_bad_late.size() - 10, "\xFF");
  std::string mark_bad_late = "\xEF\xBB\xBF" + Body(size, "\r\n");
  // A lone 0xC3 lead byte followed by an ordinary byte, near the end of a file that starts with
  // the UTF-8 mark.
  mark_bad_late.insert(mark_bad_late.size() - 10, "\xC3");
  std::string mixed;
  const char* ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
  {
    const Strings lines = SplitLines(Body(size, "\n"));
    // Each line gets the next of five endings in turn; by SplitLines, "\r\r\n" and "\n\r" each add
    // an empty line, so the expected line count differs from the body's.
    for (std::size_t i = 0; i < lines.size(); ++i) mixed += lines[i] + ends[i % 5];
  }
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"cp1251_crlf", Utf8ToCp1251(crlf)},
      {"cp1251_no_end_at_last", Utf8ToCp1251(crlf) + "Чат: last"},
      {"utf8_lf", Body(size, "\n")},
      {"utf8_invalid_near_the_end", utf8_bad_late},
      {"utf8_mark", "\xEF\xBB\xBF" + crlf},
      {"utf8_mark_invalid_near_the_end", mark_bad_late},
      {"utf16le", Utf16Le(Body(size / 2, "\r\n"))},
      {"lone_cr", Utf8ToCp1251(Body(size, "\r"))},
      {"mixed_ends", Utf8ToCp1251(mixed) + "\r"},
      {"small", Utf8ToCp1251(Body(3000, "\r\n"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.Write("log.log", c.bytes);
    const Reference ref = ReferenceOf(c.bytes);
    // One and two threads must both give exactly the whole-buffer result.
    for (int threads : {1, 2}) {
      LoadRequest request;
      request.path = path;
      request.collation_locale = "ru_RU";
      request.edition.showgame = false;
      request.threads = threads;
      const LoadResult r = OpenFileLog(request);
      ASSERT_EQ(r.status, LoadStatus::kOk) << r.message;
      const LogText& text = *r.log.buffer;
      // Compares the whole decoded text, not only the lines.
      EXPECT_TRUE(text.utf8 == DecodeLogBytes(c.bytes));
      ASSERT_EQ(text.LineCount(), ref.lines.size());
      // The longest reference line, to check the reader's max_line_length.
      std::uint64_t longest = 0;
      for (std::size_t i = 0; i < ref.lines.size(); ++i) {
        ASSERT_EQ(text.Line(i), ref.lines[i]) << "line " << i;
        longest = std::max<std::uint64_t>(longest, ref.lines[i].size());
      }
      EXPECT_EQ(text.max_line_length, longest);
      // Kill, chat and session lists must match the reference in content and order.
      EXPECT_EQ(S(r.log.kill_lines), ref.kill);
      EXPECT_EQ(S(r.log.chat_lines), ref.chat);
      EXPECT_EQ(S(r.log.session_lines), ref.session);
    }
  }
}

// Every line found again from the sparse index: starts, lengths and the
// line of any byte, across empty lines and every kind of line end.
TEST(ReadingPassTest, SparseLineIndexFindsEveryLine) {
  const char* ends[] = {"\r\n", "\n", "\r"};
  // Once with the text ending in a line end and once with an unterminated "last".
  for (const std::string& tail : {std::string(), std::string("last")}) {
    std::string text;
    std::vector<std::uint64_t> starts;
    // 200 lines; every fourth line is empty, the rest hold i bytes, and the endings cycle through
    // "\r\n", "\n" and "\r".
    for (int i = 0; i < 200; ++i) {
      starts.push_back(text.size());
      text += std::string(static_cast<std::size_t>(i % 4 == 0 ? 0 : i), 'a');
      text += ends[i % 3];
    }
    // An empty tail adds no line, as in SplitLines, so a start is recorded only for "last".
    if (!tail.empty()) starts.push_back(text.size());
    text += tail;
    const LogText t = MakeLogText(text);
    const Strings lines = SplitLines(text);
    ASSERT_EQ(t.LineCount(), lines.size());
    ASSERT_EQ(lines.size(), starts.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(t.LineStart(i), starts[i]) << i;
      EXPECT_EQ(t.Line(i), lines[i]) << i;
      EXPECT_EQ(t.LineLength(i), lines[i].size()) << i;
    }
    for (std::uint64_t off = 0; off < text.size(); ++off) {
      const std::size_t want = static_cast<std::size_t>(
          std::upper_bound(starts.begin(), starts.end(), off) - starts.begin() - 1);
      ASSERT_EQ(t.LineOfOffset(off), want) << off;
    }
  }
}

TEST(ReadingPassTest, LogThatWouldNotFitIsRefused) {
  testing::TempDir dir;
  // A 2 MiB body in CP1251.
  const auto path = dir.Write("big.log", Utf8ToCp1251(Body(std::size_t{2} << 20, "\r\n")));
  LoadRequest request;
  request.path = path;
  request.edition.showgame = false;
  // 32 << 20 = 33554432 bytes, shown in the message as 32 MB.
  request.available_memory = std::uint64_t{32} << 20;  // less than the pass needs
  const LoadResult refused = OpenFileLog(request);
  EXPECT_EQ(refused.status, LoadStatus::kTooLarge);
  EXPECT_EQ(refused.message_title, "Сообщение");
  EXPECT_NE(refused.message.find("Лог слишком велик"), std::string::npos);
  EXPECT_NE(refused.message.find("свободно 32 МБ"), std::string::npos);
  // A refused log leaves no buffer behind.
  EXPECT_EQ(refused.log.buffer, nullptr);

  // With 1 GiB free the same file loads.
  request.available_memory = std::uint64_t{1} << 30;
  EXPECT_EQ(OpenFileLog(request).status, LoadStatus::kOk);
}

}  // namespace
}  // namespace vigilog
