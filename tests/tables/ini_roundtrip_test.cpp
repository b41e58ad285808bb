// Whatever the bytes, parsing and serialising gives them back unchanged, and
// a write is found again by the next read of the written bytes.
#include <random>

#include <gtest/gtest.h>

#include "tables/ini_file.h"

namespace vigilog {
namespace {

// Builds random inputs from fragments that stress the parser: brackets, equals signs, comment and
// quote marks, each line-end form, high bytes, NUL and a UTF-8 mark. The result may be led by a
// UTF-16 or UTF-8 mark, and holds from 0 to 59 pieces.
std::string RandomIni(std::mt19937& rng) {
  static const char* kPieces[] = {"[", "]", "=", ";", "\r", "\n", "\r\n", " ", "\t", "a", "B",
                                  "k", "s", "\"", "'", "\xC0", "\x98", "\xFF", "\0", "\xEF\xBB\xBF"};
  static const char* kStarts[] = {"", "\xFF\xFE", "\xEF\xBB\xBF"};
  std::string s = kStarts[rng() % 3];
  const int n = static_cast<int>(rng() % 60);
  for (int i = 0; i < n; ++i) {
    const char* p = kPieces[rng() % (sizeof kPieces / sizeof *kPieces)];
    // The "\0" piece reads as an empty C string, so it is appended explicitly as one NUL byte.
    s += *p ? std::string(p) : std::string(1, '\0');
  }
  return s;
}

// The fixed seed makes every failing input reproducible, and the streamed index tells which one
// failed.
TEST(IniRoundTrip, AnyBytesSurviveParseAndSerialise) {
  std::mt19937 rng(20261216);
  for (int i = 0; i < 20000; ++i) {
    const std::string bytes = RandomIni(rng);
    ASSERT_EQ(IniDocument::Parse(bytes).Serialize(), bytes) << i;
  }
}

TEST(IniRoundTrip, AWriteIsFoundAgainInTheWrittenBytes) {
  std::mt19937 rng(7);
  static const char* kNames[] = {"s", "S", "k", "K", "a b", "x"};
  static const char* kValues[] = {"v", "", " v ", "\"q\"", "Ж", "a;b", "日本"};
  for (int i = 0; i < 5000; ++i) {
    IniDocument doc = IniDocument::Parse(RandomIni(rng));
    const char* section = kNames[rng() % 6];
    const char* key = kNames[rng() % 6];
    const char* value = kValues[rng() % 7];
    doc.Set(section, key, value);
    const auto in_memory = doc.Find(section, key);
    const IniDocument back = IniDocument::Parse(doc.Serialize());
    // Every chosen name is non-empty UTF-8, and the test requires each write to be findable in
    // memory and then found identically after a reparse.
    ASSERT_TRUE(in_memory.has_value()) << i;
    ASSERT_EQ(back.Find(section, key), in_memory)
        << i << " [" << section << "] " << key << "=" << value << "\n"
        << ::testing::PrintToString(doc.Serialize());
  }
}

}  // namespace
}  // namespace vigilog
