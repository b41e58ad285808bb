// Decoding of log files (marks, Windows-1251, the valid-UTF-8 rule) and the
// split into lines.
#include "log/decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

std::vector<std::string> Lines(const LogText& t) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < t.LineCount(); ++i) out.emplace_back(t.Line(i));
  return out;
}

std::string Utf16(std::u16string_view s, bool le, bool mark) {
  std::string out;
  if (mark) out += le ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t c : s) {
    const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += le ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

TEST(DecodeTest, Encodings) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"ascii", "Raven connected", "Raven connected"},
      {"cp1251", Utf8ToCp1251("Чат: привет"), "Чат: привет"},
      {"cp1251_0x98", "a\x98", "a\xC2\x98"},
      {"utf8_without_mark", "Чат: привет", "Чат: привет"},
      {"utf8_mark", "\xEF\xBB\xBFЧат", "Чат"},
      {"utf8_mark_invalid",
       "\xEF\xBB\xBF"
       "a\xFF"
       "b\xD0",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"utf8_mark_overlong", "\xEF\xBB\xBF\xC0\xAF",
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"utf16le", Utf16(u"Чат x", true, true), "Чат x"},
      {"utf16be", Utf16(u"Чат x", false, true), "Чат x"},
      {"utf16_pair", Utf16(u"\U0001F600", true, true), "\xF0\x9F\x98\x80"},
      {"utf16_lone_surrogate",
       Utf16(u"a\xD800"
             "b",
             true, true),
       "a\xEF\xBF\xBD"
       "b"},
      {"utf16_odd_length", Utf16(u"ab", true, true) + "c", "ab\xEF\xBF\xBD"},
      {"utf16_nul", Utf16(std::u16string(u"a\0b", 3), true, true),
       std::string("a\0b", 3)},
      // One invalid sequence anywhere makes the whole file Windows-1251.
      {"mixed_is_cp1251", "Чат " + Utf8ToCp1251("привет"),
       Cp1251ToUtf8("Чат " + Utf8ToCp1251("привет"))},
      {"nul_bytes", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"empty", "", ""},
      {"mark_only", "\xEF\xBB\xBF", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeLogBytes(c.bytes), c.utf8) << c.name;
  }
}

TEST(DecodeTest, DetectEncoding) {
  EXPECT_EQ(DetectEncoding("abc"),
            LogEncoding::kCp1251);  // pure ASCII: either reads the same
  EXPECT_EQ(DetectEncoding("абв"), LogEncoding::kUtf8);
  EXPECT_EQ(DetectEncoding(Utf8ToCp1251("абв")), LogEncoding::kCp1251);
  EXPECT_EQ(DetectEncoding("\xEF\xBB\xBF"), LogEncoding::kUtf8Bom);
  EXPECT_EQ(DetectEncoding("\xFF\xFE"), LogEncoding::kUtf16Le);
  EXPECT_EQ(DetectEncoding("\xFE\xFF"), LogEncoding::kUtf16Be);
  EXPECT_EQ(DetectEncoding("\xD0"),
            LogEncoding::kCp1251);  // cut sequence at the end
}

// The rule "valid UTF-8 with a byte above ASCII" against a reading
// character by character, on random mixes of valid and broken sequences.
TEST(DecodeTest, DetectedUtf8IsExactlyTheValidUtf8) {
  const std::string pieces[] = {
      "a",          " ",            "\xD0\x96",     "\xD1\x8F",
      "\xC2\x80",   "\xDF\xBF",     "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
      "\xC0\xAF",   "\xC1\xBF",     "\xC2",         "\xDF",
      "\x80",       "\xBF",         "\xE0\x80\x80", "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xD0\xD0",
  };
  std::mt19937 rng(2026);
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    const int n = static_cast<int>(rng() % 24);
    for (int k = 0; k < n; ++k) {
      // Mostly valid Cyrillic and ASCII, as in logs, with a broken piece now
      // and then.
      const std::size_t pick = rng() % 8 != 0 ? rng() % 4 : rng() % std::size(pieces);
      s += pieces[pick];
    }
    s.resize(rng() % (s.size() + 1));  // a sequence may be cut at the end
    const bool high = std::any_of(s.begin(), s.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0x80;
    });
    EXPECT_EQ(DetectEncoding(s), IsValidUtf8(s) && high ? LogEncoding::kUtf8
                                                        : LogEncoding::kCp1251)
        << ::testing::PrintToString(s);
  }
  // A character at every place against the sixteen-byte steps of the check:
  // whole, without its continuation, or with a second lead after it.
  for (std::size_t at = 0; at < 40; ++at) {
    for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{20}}) {
      const std::string before(at, 'a'), rest(after, 'a');
      EXPECT_EQ(DetectEncoding(before + "\xD0\x96" + rest), LogEncoding::kUtf8)
          << at << " " << after;
      EXPECT_EQ(DetectEncoding(before + "\xD0" + rest), LogEncoding::kCp1251)
          << at << " " << after;
      EXPECT_EQ(DetectEncoding(before + "\xD0\xD0\x96" + rest),
                LogEncoding::kCp1251)
          << at << " " << after;
    }
  }
}

TEST(DecodeTest, LineEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n", {"a"}},
      {"a\r\n", {"a"}},
      {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\n\r\nb\r", {"a", "", "b"}},
      {"abcd\r\nab\r\nabc\n\r\nabcde\r", {"abcd", "ab", "abc", "", "abcde"}},
  };
  for (const Case& c : cases) {
    const LogText t = MakeLogText(c.text);
    EXPECT_EQ(Lines(t), c.lines) << c.text;
    for (std::size_t from = 0; from <= c.lines.size(); ++from) {
      std::size_t longest = 0;
      for (std::size_t i = from; i < c.lines.size(); ++i)
        longest = std::max(longest, c.lines[i].size());
      EXPECT_EQ(t.LongestLine(from), longest) << c.text << " from " << from;
    }
    // Every byte, line ends included, belongs to the last line starting at
    // or before it.
    for (std::uint64_t offset = 0; offset <= c.text.size(); ++offset) {
      std::size_t want = 0;
      for (std::size_t i = 0; i < t.LineCount(); ++i) {
        if (t.LineStart(i) <= offset) want = i;
      }
      EXPECT_EQ(t.LineOfOffset(offset), want) << c.text << " @" << offset;
    }
  }
}

// The index keeps 32 bits of each line end and notes where the ends pass
// each 4 GiB; a line longer than 4 GiB is indexed in pieces. Only the ends
// are looked at here (no text that large is made).
TEST(DecodeTest, LineEndsPast4GiB) {
  constexpr std::uint64_t k4G = std::uint64_t{1} << 32;
  auto ends_of = [](const std::vector<std::uint32_t>& ends,
                    const std::vector<std::uint64_t>& wraps) {
    LogText t;
    t.line_ends = ends;
    t.line_wraps = wraps;
    std::vector<std::uint64_t> out;
    for (std::size_t i = 0; i < t.LineCount(); ++i) out.push_back(t.LineEnd(i));
    return out;
  };
  std::vector<std::uint32_t> ends;
  std::vector<std::uint64_t> wraps;
  AppendLineEnd(ends, wraps, 0, 100);
  AppendLineEnd(ends, wraps, 102, k4G + 5);  // two pieces, the first past 4 GiB
  AppendLineEnd(ends, wraps, k4G + 109, 0);
  AppendLineEnd(ends, wraps, 2 * k4G + 3, 7);  // past 8 GiB at once
  EXPECT_EQ(ends_of(ends, wraps),
            (std::vector<std::uint64_t>{100, 102 + k4G - 1, k4G + 107,
                                        k4G + 109, 2 * k4G + 10}));
  EXPECT_EQ(wraps, (std::vector<std::uint64_t>{1, 4}));

  // The same lines indexed as two parts and joined give the same index,
  // wherever the second part starts.
  for (std::size_t split = 0; split <= 4; ++split) {
    std::vector<std::uint32_t> a, b;
    std::vector<std::uint64_t> wa, wb;
    const std::pair<std::uint64_t, std::size_t> lines[] = {
        {0, 100}, {102, k4G + 5}, {k4G + 109, 0}, {2 * k4G + 3, 7}};
    for (std::size_t i = 0; i < 4; ++i) {
      if (i < split) AppendLineEnd(a, wa, lines[i].first, lines[i].second);
      else AppendLineEnd(b, wb, lines[i].first, lines[i].second);
    }
    AppendLineEnds(a, wa, b, wb);
    EXPECT_EQ(a, ends) << split;
    EXPECT_EQ(wa, wraps) << split;
  }
}

// A file read as the loading pass reads it, with all ReadLogFile tells.
struct FileRead {
  bool ok = false;
  TextBytes utf8;
  std::string error;
  ReadInfo info;
  std::vector<double> progress;
};

FileRead ReadFile(const std::filesystem::path& path) {
  FileRead r;
  r.ok = ReadLogFile(path, r.utf8, r.error,
                     [&](double f) { r.progress.push_back(f); }, nullptr,
                     UINT64_MAX, &r.info);
  return r;
}

// The memory estimate measures a file's head without decoding it: the size
// and lines must be those of the decoding, for every mix of line ends.
TEST(DecodeTest, MeasuredAsDecoded) {
  std::vector<std::string> heads = {
      "", "a", "a\n", "a\r\n", "\r", "\r\n\r", "a\rb\nc", "\n\n", "\r\r\n",
      "ab\r", Utf8ToCp1251("Чат: привет — №1 „x“\r\n") + "\x98\x96\x84",
      "Чат: ok\r\nЖ", "\xEF\xBB\xBF" "Чат\r\n", "\xEF\xBB\xBF" "ok\n\r",
  };
  // Random lines over line ends, ASCII and bytes of both encodings; some
  // long enough for the counts that take 16 and 32 bytes at a time.
  const char alphabet[] = {'a', '\r', '\n', '\xD0', '\x96', '\xC0', '\xE2',
                           '\x82', '\xAC', 'b', '\x98', '\xB9'};
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    std::string h(rng() % (i % 2 ? 24 : 200), 'x');
    for (char& c : h) c = alphabet[rng() % sizeof alphabet];
    if (i % 3 == 0) h = "\xEF\xBB\xBF" + h;
    heads.push_back(h);
  }
  int measured = 0;
  for (const std::string& h : heads) {
    const DecodedShape shape = MeasureDecoded(h);
    const LogText text = MakeLogText(h);
    if (!shape.sure) {
      // Only UTF-16 and repaired UTF-8 after a mark are left to the decoding.
      EXPECT_EQ(DetectEncoding(h), LogEncoding::kUtf8Bom) << ::testing::PrintToString(h);
      continue;
    }
    ++measured;
    EXPECT_EQ(shape.bytes, text.utf8.size()) << ::testing::PrintToString(h);
    EXPECT_EQ(shape.lines, text.LineCount()) << ::testing::PrintToString(h);
  }
  EXPECT_GT(measured, 2000);
  EXPECT_FALSE(MeasureDecoded(Utf16(u"Чат\r\n", true, true)).sure);
}

// Files are read in blocks of 4 MiB: characters cut by a block's end must
// come out whole, in every encoding.
TEST(ReadLogFileTest, CharactersAcrossBlocks) {
  testing::TempDir dir;
  const std::size_t block = std::size_t{4} << 20;
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string utf8_mark =
      "\xEF\xBB\xBF" + std::string(block - 4, 'x') + "Чат ж";
  std::string utf8_plain = std::string(block - 1, 'x') + "Чат\xE2\x82\xAC";
  std::string cp1251 = std::string(block - 1, 'x') + Utf8ToCp1251("Чат");
  std::string utf16 =
      Utf16(std::u16string(block / 2 - 2, u'x') + u"Ж\U0001F600Ч", true, true);
  const Case cases[] = {{"utf8_mark", utf8_mark},
                        {"utf8_plain", utf8_plain},
                        {"cp1251", cp1251},
                        {"utf16", utf16},
                        {"utf16_odd", utf16 + "z"}};
  for (const Case& c : cases) {
    const auto path = dir.Write(std::string(c.name) + ".log", c.bytes);
    const FileRead r = ReadFile(path);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_TRUE(std::string_view(r.utf8) == DecodeLogBytes(c.bytes)) << c.name;
    EXPECT_TRUE(IsValidUtf8(r.utf8)) << c.name;
    EXPECT_LE(r.progress.size(), 300u);
    ASSERT_FALSE(r.progress.empty());
    EXPECT_DOUBLE_EQ(r.progress.back(), 1.0);
  }
}

// A big file is decoded in two halves at once, each into its own part of
// the buffer: the result must be the one of a single pass.
TEST(ReadLogFileTest, BigFilesDecodeInHalves) {
  testing::TempDir dir;
  std::string line = Utf8ToCp1251("Чат: Raven: привет — №1 «ok»\r\n");
  std::string cp1251;
  while (cp1251.size() < (std::size_t{66} << 20)) cp1251 += line;
  const std::string utf8_text = Cp1251ToUtf8(cp1251);
  const std::string marked = "\xEF\xBB\xBF" + utf8_text;
  for (const std::string* bytes :
       {static_cast<const std::string*>(&cp1251), &utf8_text, &marked}) {
    const auto path = dir.Write("big.log", *bytes);
    const FileRead r = ReadFile(path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.utf8.size(), utf8_text.size());
    EXPECT_TRUE(std::string_view(r.utf8) == utf8_text);
    EXPECT_EQ(r.info.bytes, bytes->size());
  }
}

// UTF-8 after a mark is copied as it is when all of it is valid, and
// repaired (U+FFFD) when not: either way as a decoding in one piece gives.
TEST(ReadLogFileTest, Utf8AfterAMark) {
  testing::TempDir dir;
  const char* const tails[] = {
      "ok \xD0\x96 \xE2\x82\xAC \xF0\x9F\x98\x80 \xED\x9F\xBF \xF4\x8F\xBF\xBF",
      "\xC0\xAF",          "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
      "\xF5\x80\x80\x80", "\x80",           "\xE2\x82",     "\xC1\xBF",
  };
  for (const char* tail : tails) {
    const std::string bytes = std::string("\xEF\xBB\xBFRaven connected\r\n") + tail;
    const auto path = dir.Write("mark.log", bytes);
    const FileRead r = ReadFile(path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(std::string_view(r.utf8) == DecodeLogBytes(bytes)) << tail;
    EXPECT_EQ(r.info.encoding, LogEncoding::kUtf8Bom);
    EXPECT_EQ(r.info.bytes, bytes.size());
  }
}

// The halves are counted at once too: a character cut by the middle (a
// 4 MiB boundary) is still one character, and an invalid byte at the middle
// still makes the file Windows-1251, as when it is read in one piece.
TEST(ReadLogFileTest, CharacterCutByTheMiddle) {
  testing::TempDir dir;
  constexpr std::size_t kMid = std::size_t{32} << 20;  // of a 66 MiB file
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t at;  // where `bytes` start, from the middle
  };
  const Case cases[] = {
      {"two_bytes", "\xD0\x96", 1},
      {"three_bytes_1", "\xE2\x82\xAC", 1},
      {"three_bytes_2", "\xE2\x82\xAC", 2},
      {"four_bytes_3", "\xF0\x9F\x98\x80", 3},
      {"four_bytes_1", "\xF0\x9F\x98\x80", 1},
      {"lone_continuation", "\x96", 0},
      {"lead_without_rest", "\xD0", 1},
      {"continuation_too_many", "\xD0\x96\x96", 1},
      {"four_continuations", "\xF0\x9F\x98\x80\x80", 1},
  };
  std::string file(std::size_t{66} << 20, 'x');
  for (std::size_t i = 100; i < file.size(); i += 100) file[i] = '\n';
  file.replace(10, 2, "\xD0\x96");  // non-ASCII before the middle
  for (const Case& c : cases) {
    std::string bytes = file;
    bytes.replace(kMid - c.at, c.bytes.size(), c.bytes);
    const auto path = dir.Write("cut.log", bytes);
    const FileRead r = ReadFile(path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.info.encoding, DetectEncoding(bytes)) << c.name;
    EXPECT_TRUE(std::string_view(r.utf8) == DecodeLogBytes(bytes)) << c.name;
  }
}

// A file that is valid UTF-8 for a long stretch and then is not reads as
// Windows-1251 all through: the one-pass readings give up on it, and the
// count of the valid stretch is taken afresh for Windows-1251. The progress
// never goes back, though the reading starts over.
TEST(ReadLogFileTest, Utf8ThatBreaksLateIsWindows1251Throughout) {
  testing::TempDir dir;
  constexpr std::size_t kSize = std::size_t{66} << 20;
  // UTF-8 "Ж—№" whose bytes 0x96, 0x97 (in "—"), 0x84 and 0x96 (in "№")
  // take three bytes each as Windows-1251 characters.
  const std::string valid = "Raven: \xD0\x96\xE2\x80\x94\xE2\x84\x96 ok\r\n";
  struct Case {
    const char* name;
    std::size_t broken_at;  // where a lone 0xC0 breaks the UTF-8
  };
  const Case cases[] = {
      {"broken_in_the_second_half", kSize / 2 + (std::size_t{9} << 20)},
      {"broken_late_in_the_first_half", kSize / 2 - (std::size_t{5} << 20)},
      {"broken_near_the_end", kSize - 10},
  };
  std::string file;
  while (file.size() < kSize) file += valid;
  file.resize(kSize);
  for (const Case& c : cases) {
    std::string bytes = file;
    bytes[c.broken_at] = '\xC0';
    const auto path = dir.Write("late.log", bytes);
    const FileRead r = ReadFile(path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.info.encoding, LogEncoding::kCp1251) << c.name;
    EXPECT_TRUE(std::string_view(r.utf8) == Cp1251ToUtf8(bytes)) << c.name;
    EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end())) << c.name;
  }
}

// Windows-1251 is read in one pass, each block counted and decoded into its
// place as the threads go, when broken UTF-8 at or before a block's first
// byte 0x80 and up settles the encoding; UTF-8 (after a mark or not) is read
// in one pass straight into place and checked, the characters cut by blocks
// at the end. Otherwise, and when the text outgrows the room kept for it,
// the file is read again in two passes. All ways must give the decoding of
// the whole file, on one thread (a small file) and on two.
TEST(ReadLogFileTest, OnePassOrTwo) {
  testing::TempDir dir;
  const std::string cyrillic = Utf8ToCp1251("Чат: привет");
  // Valid UTF-8 ("Ж") that is two Windows-1251 letters in a file that is not.
  const std::string valid_pair = "\xD0\x96";
  struct Case {
    const char* name;
    // What is written where (as a fraction of the file) over ASCII lines.
    std::vector<std::pair<double, std::string>> pieces;
    bool every_byte_cyrillic;  // the whole file "ЖЖЖ...": twice as long as text
    LogEncoding encoding;
    // Written after those, at a byte: 4 MiB is where a block of UTF-8 ends.
    std::vector<std::pair<std::size_t, std::string>> at_bytes = {};
  };
  constexpr std::size_t k4M = std::size_t{4} << 20;
  const Case cases[] = {
      {"cyrillic_from_the_start", {{0.0, cyrillic}, {0.5, cyrillic}}, false,
       LogEncoding::kCp1251},
      {"valid_looking_after_broken",
       {{0.3, cyrillic}, {0.6, valid_pair}, {0.9, valid_pair}}, false,
       LogEncoding::kCp1251},
      {"valid_looking_before_broken", {{0.1, valid_pair}, {0.7, cyrillic}},
       false, LogEncoding::kCp1251},
      {"utf8_late", {{0.6, valid_pair}}, false, LogEncoding::kUtf8},
      {"ascii_only", {}, false, LogEncoding::kCp1251},
      {"more_text_than_room", {}, true, LogEncoding::kCp1251},
      {"marked_cut_by_a_block", {{0.3, valid_pair}}, false,
       LogEncoding::kUtf8Bom, {{0, "\xEF\xBB\xBF"}, {k4M - 1, valid_pair}}},
      {"marked_broken_at_a_block", {}, false, LogEncoding::kUtf8Bom,
       {{0, "\xEF\xBB\xBF"}, {k4M - 1, "\xD0\x96\x96"}}},
      {"lead_left_open_by_a_block", {{0.3, valid_pair}}, false,
       LogEncoding::kCp1251, {{k4M - 1, "\xD0x"}}},
  };
  for (const std::size_t size : {std::size_t{6} << 20, std::size_t{66} << 20}) {
    for (const Case& c : cases) {
      std::string bytes(size, c.every_byte_cyrillic ? '\xC6' : 'x');
      for (std::size_t i = 99; i < size; i += 100) bytes[i] = '\n';
      for (const auto& [at, piece] : c.pieces)
        bytes.replace(static_cast<std::size_t>(at * static_cast<double>(size)),
                      piece.size(), piece);
      for (const auto& [at, piece] : c.at_bytes)
        bytes.replace(at, piece.size(), piece);
      const auto path = dir.Write("one.log", bytes);
      const FileRead r = ReadFile(path);
      ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
      EXPECT_EQ(r.info.encoding, c.encoding) << c.name << " " << size;
      EXPECT_EQ(r.info.bytes, size) << c.name;
      EXPECT_TRUE(std::string_view(r.utf8) == DecodeLogBytes(bytes))
          << c.name << " " << size;
      EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end())) << c.name;
      ASSERT_FALSE(r.progress.empty());
      EXPECT_DOUBLE_EQ(r.progress.back(), 1.0) << c.name;
    }
  }
}

// Windows-1251 of every mix: ASCII runs with line ends, words of the letters
// А..я, the other high bytes alone, letters and ASCII byte by byte, and any
// bytes. `others` are the high bytes other than letters to draw from.
std::string MixedCp1251(std::mt19937& rng, std::size_t size,
                        const std::string& others) {
  auto pick = [&](int from, int to) {  // a byte in [from, to]
    return static_cast<char>(from + static_cast<int>(rng() % (to - from + 1)));
  };
  std::string bytes;
  while (bytes.size() < size) {
    const unsigned len = 1 + rng() % 70;
    switch (rng() % 5) {
      case 0:
        for (unsigned k = 0; k < len; ++k)
          bytes += rng() % 40 == 0 ? '\n' : pick(0x20, 0x7E);
        break;
      case 1:
        for (unsigned k = 0; k < len % 24 + 1; ++k) bytes += pick(0xC0, 0xFF);
        break;
      case 2:
        bytes += others[rng() % others.size()];
        break;
      case 3:
        for (unsigned k = 0; k < len; ++k)
          bytes += rng() % 2 ? pick(0xC0, 0xFF) : pick(0x20, 0x7E);
        break;
      default:
        for (unsigned k = 0; k < len; ++k) {
          const char c = pick(0x00, 0xFF);
          const auto u = static_cast<unsigned char>(c);
          bytes += u >= 0x80 && u < 0xC0 ? others[u % others.size()] : c;
        }
    }
  }
  bytes.resize(size);
  return bytes;
}

std::string HighBytes(int from, int to) {
  std::string s;
  for (int b = from; b <= to; ++b) s += static_cast<char>(b);
  return s;
}

// ASCII and the letters А..я are decoded a stretch at a time, the other
// high bytes one at a time. Into room of the exact size, and into room that
// runs out anywhere: it stops before the first character that does not fit,
// and never writes past the room.
TEST(DecodeTest, Windows1251IntoItsRoom) {
  std::mt19937 rng(1251);
  // Ё, ё and the others of two bytes in UTF-8 decode as long as letters do:
  // a slip there would not show in the text's length.
  const std::string two_bytes = "\xA8\xB8\x80\x81\xA1\xAA\xBA";
  for (int round = 0; round < 4000; ++round) {
    const std::string in = MixedCp1251(
        rng, rng() % 700, round % 2 ? two_bytes : HighBytes(0x80, 0xBF));
    const std::string want = Cp1251ToUtf8(in);
    const std::size_t room =
        round % 3 == 0 ? want.size() : rng() % (want.size() + 1);
    std::string buffer(room + 80, '\x5A');
    char* out = buffer.data();
    const std::size_t used =
        DecodeCp1251Into(reinterpret_cast<const unsigned char*>(in.data()),
                         in.size(), out, buffer.data() + room);
    ASSERT_LE(used, in.size());
    const std::string done = Cp1251ToUtf8(in.substr(0, used));
    ASSERT_EQ(std::string_view(buffer.data(),
                               static_cast<std::size_t>(out - buffer.data())),
              done)
        << round;
    if (used < in.size()) {
      ASSERT_GT(Cp1251ToUtf8(in.substr(0, used + 1)).size(), room) << round;
    }
    ASSERT_EQ(buffer.substr(room), std::string(80, '\x5A')) << round;
  }
}

// The same through the reading of a file, at every place against its
// 256 KiB blocks and the ends of the blocks' text.
TEST(ReadLogFileTest, Windows1251ByAnyMixOfBytes) {
  testing::TempDir dir;
  std::mt19937 rng(1251);
  for (int round = 0; round < 2; ++round) {
    // Broken UTF-8 first: Windows-1251.
    const std::string bytes =
        Utf8ToCp1251("Чат") +
        MixedCp1251(rng, std::size_t{3} << 20,
                    round == 0 ? "\xA8\xB8" : HighBytes(0x80, 0xBF));
    const auto path = dir.Write("mix.log", bytes);
    const FileRead r = ReadFile(path);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.info.encoding, LogEncoding::kCp1251);
    EXPECT_TRUE(std::string_view(r.utf8) == Cp1251ToUtf8(bytes)) << round;
  }
}

TEST(ReadLogFileTest, Errors) {
  testing::TempDir dir;
  TextBytes utf8;
  utf8 += "kept";
  std::string error;
  EXPECT_FALSE(ReadLogFile(dir.path() / "missing.log", utf8, error));
  EXPECT_EQ(error, std::generic_category().message(ENOENT));
  EXPECT_EQ(std::string_view(utf8), "kept");
  EXPECT_FALSE(ReadLogFile(dir.path(), utf8, error));
  EXPECT_EQ(error, std::generic_category().message(EISDIR));
}

}  // namespace
}  // namespace vigilog
