// The processor's copy line read back, and the verdict texts on copies.
#include "signing/copy_report.h"

#include <gtest/gtest.h>

namespace vigilog {
namespace {

using Kind = CopyReport::Kind;

// Each case gives the processor's output lines and the kind, nick and counts expected; a
// percent-encoded nick is decoded, while broken escapes, an empty nick, more kept lines than
// total, or unreadable counts all make the copy kUnproven, and a later "Copy:" line overrides an
// earlier complete one.
TEST(ParseCopyReport, ReadsTheLastCopyLineAndNeverGuessesCompleteness) {
  const struct {
    std::vector<std::string> lines;
    Kind kind;
    std::string nick;
    std::uint64_t lines_kept, of;
  } cases[] = {
      {{"Verification: Ok!"}, Kind::kNone, "", 0, 0},
      {{"Complete copy: 79 of 301 lines, nick Wolf_77", "Verification: Ok!"},
       Kind::kComplete,
       "Wolf_77",
       79,
       301},
      {{"Complete copy: 4 of 9 lines, nick %D0%9B%D0%B8%D1%81%21"},
       Kind::kComplete,
       "Лис!",
       4,
       9},
      {{"Copy: 4 of 9 lines, completeness not proven", "Verification: Ok!"},
       Kind::kUnproven,
       "",
       4,
       9},
      // Claims that do not read are no claims of completeness.
      {{"Complete copy: 4 of 9 lines, nick %D0"}, Kind::kUnproven, "", 4, 9},
      {{"Complete copy: 4 of 9 lines, nick %G1"}, Kind::kUnproven, "", 4, 9},
      {{"Complete copy: 4 of 9 lines, nick "}, Kind::kUnproven, "", 4, 9},
      {{"Complete copy: 10 of 9 lines, nick x"}, Kind::kUnproven, "", 0, 0},
      {{"Complete copy: many, nick x"}, Kind::kUnproven, "", 0, 0},
      {{"Complete copy: 1 of 2 lines, nick a", "Copy: 1 of 2 lines, x"},
       Kind::kUnproven,
       "",
       1,
       2},
  };
  // The first line of each case is streamed on failure to identify it.
  for (const auto& c : cases) {
    const CopyReport r = ParseCopyReport(c.lines);
    EXPECT_EQ(r.kind, c.kind) << c.lines.front();
    EXPECT_EQ(r.nick, c.nick) << c.lines.front();
    // Counts are compared only when a copy line was read and the total is nonzero, since
    // unreadable counts leave 0 of 0.
    if (r.kind != Kind::kNone && r.of != 0) {
      EXPECT_EQ(r.lines, c.lines_kept) << c.lines.front();
      EXPECT_EQ(r.of, c.of) << c.lines.front();
    }
  }
}

// The count words follow Russian plural forms: 1 takes "строка", 4 and 22 take "строки", and 12
// and 111 take "строк". Control characters in the nick, such as ESC and BEL, come out as the
// replacement character, and an unproven copy with 0 of 0 drops the counts.
TEST(CopyStatusText, NamesThePlayerAndTheCounts) {
  const struct {
    CopyReport copy;
    std::string text;
  } cases[] = {
      {{Kind::kComplete, "Wolf_77", 79, 301},
       "Копия лога игрока Wolf_77: 79 строк из 301, подлинная"},
      {{Kind::kComplete, "Лис", 1, 9},
       "Копия лога игрока Лис: 1 строка из 9, подлинная"},
      {{Kind::kComplete, "a", 22, 90},
       "Копия лога игрока a: 22 строки из 90, подлинная"},
      {{Kind::kComplete, "a", 12, 90},
       "Копия лога игрока a: 12 строк из 90, подлинная"},
      {{Kind::kComplete, "a", 111, 900},
       "Копия лога игрока a: 111 строк из 900, подлинная"},
      {{Kind::kComplete,
        "\xC2\x9B"
        "2J",
        3, 4},
       "Копия лога игрока \xEF\xBF\xBD"
       "2J: 3 строки из 4, подлинная"},
      {{Kind::kComplete, "\x1b]0;x\a", 1, 2},
       "Копия лога игрока \xEF\xBF\xBD]0;x\xEF\xBF\xBD: 1 строка из 2, "
       "подлинная"},
      {{Kind::kUnproven, "", 4, 9},
       "Копия лога: 4 строки из 9, полнота не доказана"},
      {{Kind::kUnproven, "", 0, 0}, "Копия лога: полнота не доказана"},
  };
  // Every copy status text must also be recognised as a copy verdict, while the plain authentic
  // text is not.
  for (const auto& c : cases) {
    EXPECT_EQ(CopyStatusText(c.copy), c.text);
    EXPECT_TRUE(IsCopyVerdict(CopyStatusText(c.copy)));
  }
  EXPECT_FALSE(IsCopyVerdict("Лог подлинный"));
}

// Only the last line with the prefix decides: a later "Save log: Ok!" cancels an earlier failure,
// and a failure for another reason is not "no such player".
TEST(SaysNoSuchPlayer, OnlyTheDecidingLineCounts) {
  EXPECT_TRUE(SaysNoSuchPlayer(
      {"Save log: failed - no such player in the signed log"}, "Save log:"));
  EXPECT_FALSE(SaysNoSuchPlayer(
      {"Save log: failed - no such player in the signed log", "Save log: Ok!"},
      "Save log:"));
  EXPECT_FALSE(
      SaysNoSuchPlayer({"Save log: failed - not a signed log"}, "Save log:"));
}

}  // namespace
}  // namespace vigilog
