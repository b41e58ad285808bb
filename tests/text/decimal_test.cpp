/*
 * Checks ParseDecimal: point and comma both act as the separator, and blanks, signs and exponents
 * are accepted. Empty text, letters, repeated or trailing separators, and two numbers all give
 * nullopt.
 */
#include "text/decimal.h"

#include <clocale>

#include <gtest/gtest.h>

namespace vigilog {
namespace {

TEST(ParseDecimal, AcceptsPointOrCommaWhateverTheLocale) {
  // Under this locale the C library's separator is the point, so accepting "0,55" shows the comma
  // is handled by ParseDecimal itself.
  std::setlocale(LC_NUMERIC, "C.UTF-8");
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"0.55", 0.55}, {"0,55", 0.55}, {" 12 ", 12.0}, {"-0.10", -0.10}, {"+3", 3.0},
      {"1e2", 100.0}, {"", std::nullopt}, {"abc", std::nullopt}, {"1..2", std::nullopt},
      {"1.2.3", std::nullopt}, {"0.5; 0.55", std::nullopt}, {"1,5,", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = ParseDecimal(c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace vigilog
