// Name collation and the letter test, which come from ICU on Linux and from
// the system's own functions on Windows: the orders both give alike, and the
// one place where they differ on purpose (the order of the scripts).
#include "platform/locale_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vigilog {
namespace {

TEST(Collator, RussianOrderWithCaseAsTheLastDifference) {
  const Collator ru("ru_RU");
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"007", "Raven"},        // digits before letters
      {"raven", "Raven"},      // lower case first, and the two are distinct
      {"Raven", "Wolf_77"},    {"Raven", "ravens"},  // letters before case
      {"мишка", "Мишка"},      {"Мишка", "Олег"},
      {"волк", "Ворон"},       // case only after the letters
      {"Ёжик", "Жук"},
  };
  for (const Case& c : cases) {
    EXPECT_LT(ru.Compare(c.before, c.after), 0) << c.before << " / " << c.after;
    EXPECT_GT(ru.Compare(c.after, c.before), 0) << c.after << " / " << c.before;
  }
  EXPECT_EQ(ru.Compare("Мишка", "Мишка"), 0);
}

TEST(Collator, ScriptsInTheOrderOfThePlatform) {
  const Collator ru("ru_RU");
#ifdef _WIN32
  // Windows sorts Latin before Cyrillic in every locale.
  EXPECT_LT(ru.Compare("Raven", "Мишка"), 0);
#else
  // ICU's Russian tailoring puts Cyrillic first.
  EXPECT_LT(ru.Compare("Мишка", "Raven"), 0);
#endif
}

TEST(Collator, UnknownLocaleFallsBackAndStillOrders) {
  const Collator c("xx_NOWHERE");
  EXPECT_LT(c.Compare("a", "b"), 0);
  EXPECT_NE(c.Compare("raven", "Raven"), 0);
}

TEST(IsLetterOrDigit, LettersOfEveryScriptAndNothingElse) {
  for (char32_t cp : {U'a', U'Z', U'7', U'Ж', U'ё', U'é', U'中'})
    EXPECT_TRUE(IsLetterOrDigit(cp)) << static_cast<unsigned>(cp);
  for (char32_t cp : {U'_', U' ', U'.', U'-', U'€', U'\u00A0', U'\u0000', U'\uFFFD'})
    EXPECT_FALSE(IsLetterOrDigit(cp)) << static_cast<unsigned>(cp);
}

}  // namespace
}  // namespace vigilog
