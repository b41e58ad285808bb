// The memory estimate of a load and the refusal of a log that would not fit,
// with the available memory injected: no test needs a big file or much memory.
#include "log/load_memory.h"

#include <gtest/gtest.h>

#include <string>

#include "log/open_file_log.h"
#include "support/temp_dir.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(EstimateLoadMemoryTest, ScalesTheDecodedHeadToTheFile) {
  // "Чат: привет" is 11 bytes of Windows-1251 and 20 of UTF-8; a line
  // counts its end too.
  const std::string cp1251_line = Utf8ToCp1251("Чат: привет") + "\r\n";
  const std::string utf8_line = "Чат: привет\n";
  std::string utf16_head = "\xFF\xFE";  // "ab" CR LF, UTF-16LE with its mark
  for (int i = 0; i < 100; ++i) utf16_head += std::string("a\0b\0\r\0\n\0", 8);
  const std::string zeros(1 << 20, '\0');  // the head of a sparse file

  struct Case {
    const char* name;
    std::string head;
    std::uint64_t file_bytes;
    std::uint64_t text_bytes, lines;
  };
  const Case cases[] = {
      {"Windows-1251 doubles Cyrillic", Repeat(cp1251_line, 1000), 13000 * 10,
       22000 * 10, 1000 * 10},
      {"UTF-8 stays as it is", Repeat(utf8_line, 1000), 21000 * 4,
       21000 * 4, 1000 * 4},
      // Cut inside a two-byte letter: only whole lines count, so the head
      // still reads as UTF-8 and not as Windows-1251 (half as big again).
      {"a head cut in a letter", Repeat(utf8_line, 1000) + "Ча\xD1",
       21000 * 4, 21000 * 4, 1000 * 4},
      {"UTF-16 halves", utf16_head, 802 * 8, 400 * 8, 100 * 8},
      {"a file of zeros, no line end", zeros, std::uint64_t{40} << 30,
       std::uint64_t{40} << 30, (std::uint64_t{40} << 30) >> 20},
      {"an empty file", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const LoadMemoryEstimate e = EstimateLoadMemory(c.file_bytes, c.head);
    // Scaling from a head cut at a line end is off by a part of a line.
    EXPECT_NEAR(static_cast<double>(e.text_bytes),
                static_cast<double>(c.text_bytes),
                static_cast<double>(c.text_bytes) * 0.01 + 1)
        << c.name;
    EXPECT_NEAR(static_cast<double>(e.lines), static_cast<double>(c.lines),
                static_cast<double>(c.lines) * 0.01 + 1)
        << c.name;
    EXPECT_GT(e.bytes, e.text_bytes) << c.name;  // the index and the stores
  }
  // Lines cost memory of their own: the same text in more lines needs more.
  const LoadMemoryEstimate few = EstimateLoadMemory(1 << 30, Repeat("abcdefg\n", 100));
  const LoadMemoryEstimate many = EstimateLoadMemory(1 << 30, Repeat("abc\nefg\n", 100));
  EXPECT_EQ(few.text_bytes, many.text_bytes);
  EXPECT_GT(many.bytes, few.bytes);
}

// The bound that lets a short file through unread must hold for the worst
// contents: three-byte letters, lines of one byte, UTF-16.
TEST(EstimateLoadMemoryTest, NoContentsExceedTheMost) {
  std::string utf16 = "\xFF\xFE";
  for (int i = 0; i < 1000; ++i) utf16 += std::string("\n\0", 2);
  const std::string heads[] = {
      std::string(4096, '\x98'),  // Windows-1251 bytes of three UTF-8 bytes
      std::string(4096, '\n'),    utf16, Repeat("a\r", 2048), "x"};
  for (const std::string& head : heads) {
    for (const std::uint64_t size : {std::uint64_t{1} << 20, std::uint64_t{1} << 36}) {
      EXPECT_LE(EstimateLoadMemory(size, head).bytes, MostLoadMemory(size).bytes)
          << head.substr(0, 4) << " " << size;
    }
  }
}

TEST(TooLargeMessageTest, GibibytesWithADecimalCommaMegabytesBelow) {
  EXPECT_EQ(TooLargeMessage((std::uint64_t{41} << 30) + (std::uint64_t{1} << 29),
                            std::uint64_t{700} << 20),
            "Лог слишком велик для памяти этого компьютера: для него нужно "
            "около 41,5 ГБ, а свободно 700 МБ.\rЛог не загружен. Закройте "
            "другие программы или разделите лог на части.");
  EXPECT_NE(TooLargeMessage(std::uint64_t{3} << 30, std::uint64_t{1} << 30)
                .find("около 3,0 ГБ, а свободно 1,0 ГБ."),
            std::string::npos);
}

class LoadRefusalTest : public ::testing::Test {
 protected:
  LoadRequest Request(const std::filesystem::path& path,
                      std::uint64_t available, double headroom) {
    LoadRequest r;
    r.path = path;
    r.collation_locale = "ru_RU";
    r.edition.showgame = false;
    r.available_memory = available;
    r.memory_headroom = headroom;
    return r;
  }
  testing::TempDir dir_;
};

TEST_F(LoadRefusalTest, RefusedWhenTheStoreAndTheHeadroomExceedTheMemory) {
  const std::string bytes = Utf8ToCp1251(
      "'xrCore' build 3795, Sep 16 2008\r\n"
      "a killed by b from mp_wpn_ak74 HT=1 BT=1 HIT=0.5 AP=0.38 HIM=1.0\r\n"
      "Чат: a: привет\r\n");
  const std::filesystem::path log = dir_.Write("server.log", bytes);
  const LoadMemoryEstimate e = EstimateLoadMemory(bytes.size(), bytes);
  const std::uint64_t store = NeededMemory(e, 0);

  struct Case {
    std::uint64_t available;
    double headroom;
    bool refused;
  };
  const Case cases[] = {
      {store, 0, false},      {store - 1, 0, true},
      {store, 0.5, true},     {store + store / 2, 0.5, false},
      {1 << 20, 0.1, true},   {std::uint64_t{1} << 40, 1.0, false},
  };
  for (const Case& c : cases) {
    const LoadResult r = OpenFileLog(Request(log, c.available, c.headroom));
    SCOPED_TRACE(::testing::Message() << c.available << " " << c.headroom);
    if (!c.refused) {
      EXPECT_EQ(r.status, LoadStatus::kOk);
      EXPECT_EQ(r.log.kill_lines.size(), 1u);
      continue;
    }
    EXPECT_EQ(r.status, LoadStatus::kTooLarge);
    EXPECT_EQ(r.message_title, "Сообщение");
    EXPECT_EQ(r.message,
              TooLargeMessage(NeededMemory(e, c.headroom), c.available));
    EXPECT_EQ(r.log.buffer, nullptr);  // nothing was read
  }
}

TEST_F(LoadRefusalTest, OtherRefusalsComeFirst) {
  // The extension is judged before the size, and a file that cannot be read
  // says so instead of being called too large.
  const LoadResult wrong =
      OpenFileLog(Request(dir_.Write("server.bak", "x\n"), 1, 0));
  EXPECT_EQ(wrong.status, LoadStatus::kWrongExtension);
  const LoadResult missing = OpenFileLog(Request(dir_ / "none.log", 1, 0));
  EXPECT_EQ(missing.status, LoadStatus::kReadError);
  std::filesystem::create_directory(dir_ / "folder.log");
  EXPECT_EQ(OpenFileLog(Request(dir_ / "folder.log", 1, 0)).status,
            LoadStatus::kReadError);
}

TEST_F(LoadRefusalTest, ASparse40GiBLogIsRefusedBeforeItIsRead) {
  const std::filesystem::path log = dir_.Write("huge.log", "");
  std::error_code ec;
  std::filesystem::resize_file(log, std::uint64_t{40} << 30, ec);
  if (ec) GTEST_SKIP() << "no room for a sparse 40 GiB file: " << ec.message();
  const LoadResult r =
      OpenFileLog(Request(log, std::uint64_t{16} << 30, 0.1));
  EXPECT_EQ(r.status, LoadStatus::kTooLarge);
  EXPECT_NE(r.message.find("нужно около 44,"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("свободно 16,0 ГБ"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace vigilog
