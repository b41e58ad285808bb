/*
 * Checks the CP1251 and UTF-8 converters. Every non-NUL byte survives a round trip through valid
 * UTF-8, and Cyrillic letters map both ways. Characters with no CP1251 form, and broken UTF-8,
 * become question marks. The validator rejects overlong, surrogate, out-of-range and cut-short
 * sequences.
 */
#include "text/cp1251.h"

#include <gtest/gtest.h>

namespace vigilog {
namespace {

TEST(Cp1251, RoundTripsEveryByte) {
  std::string all;
  // Byte 0 is left out; every other byte value appears exactly once.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Cp1251ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToCp1251(utf8), all);
}

TEST(Cp1251, CyrillicMarkers) {
  EXPECT_EQ(Cp1251ToUtf8("\xD7\xE0\xF2"), "Чат");
  EXPECT_EQ(Utf8ToCp1251("в голову"), "\xE2 \xE3\xEE\xEB\xEE\xE2\xF3");
  EXPECT_EQ(Cp1251ToUtf8("\xA8\xB8\xB9"), "Ёё№");
}

TEST(Cp1251, MissingCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1251("a€b"), "a\x88" "b");  // the euro sign exists
  EXPECT_EQ(Utf8ToCp1251("日本"), "??");
  EXPECT_EQ(Utf8ToCp1251("x\xFFy"), "x?y");  // invalid UTF-8 byte
}

TEST(Utf8, Validity) {
  struct Case {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"plain", true},          {"Ж", true},         {"\xC0\xAF", false},  // overlong
      {"\xED\xA0\x80", false},  // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xD0", false},          // cut short
      {"\xF0\x9F\x98\x80", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace vigilog
