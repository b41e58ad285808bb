// Player-list entry marks, the frag-button rule and the list offset.
#include "players/list_marks.h"

#include <gtest/gtest.h>

#include <random>

namespace vigilog {
namespace {

using Marks = std::vector<std::string>;

// Computes the entry's look by walking the mark list and again from SuspectMarkCounts, expects all
// four fields to agree, and returns the counted look. Index defaults to 3, so the entry is an
// ordinary player unless a test passes 0.
ListEntryLook Look(std::string_view entry, const Marks& marks,
                   const ListMarkSwitches& sw, bool selected = false,
                   int index = 3) {
  ListEntryLook by_walk = ListEntryMarksByWalk(
      entry, index, "---- ВСЕ ИГРОКИ ----", selected, marks, sw);
  ListEntryLook by_counts =
      ListEntryMarks(entry, index, "---- ВСЕ ИГРОКИ ----", selected,
                     SuspectMarkCounts(marks), sw);
  EXPECT_EQ(by_walk.background, by_counts.background);
  EXPECT_EQ(by_walk.text, by_counts.text);
  EXPECT_EQ(by_walk.bold, by_counts.bold);
  EXPECT_EQ(by_walk.focus_rect, by_counts.focus_rect);
  return by_counts;
}

// With maxhim 2, two "hims=" marks for Raven leave the default background and three change it, so
// the count must exceed maxhim. Selection gives a different colour, and switching hlhim off
// removes the effect.
TEST(ListMarksTest, HimsMarksCountAgainstMaxhim) {
  ListMarkSwitches sw{.hlhit = false, .hlhim = true, .maxhim = 2};
  Marks two = {"hims=Raven", "killer=Wolf_77", "hims=Raven"};
  Marks three = {"hims=Raven", "hims=Raven", "hims=Raven"};
  EXPECT_EQ(Look("Raven", two, sw).background, kDefaultColour);
  EXPECT_EQ(Look("Raven", three, sw).background, Rgb(221, 221, 255));
  EXPECT_EQ(Look("Raven", three, sw, true).background, Rgb(170, 170, 255));
  sw.hlhim = false;
  EXPECT_EQ(Look("Raven", three, sw).background, kDefaultColour);
}

// When several mark kinds apply, the mark that comes last in the list decides. A killer mark after
// two hims marks wins, and two hims marks after a killer mark win back. Killer and killed pairs
// follow the same rule, with and without selection.
TEST(ListMarksTest, TheLastRuleInLineOrderDecides) {
  ListMarkSwitches sw{.hlhit = true, .hlhim = true, .maxhim = 1};
  EXPECT_EQ(Look("Raven", {"hims=Raven", "hims=Raven", "killer=Raven"}, sw)
                .background,
            Rgb(255, 221, 221));
  EXPECT_EQ(Look("Raven", {"killer=Raven", "hims=Raven", "hims=Raven"}, sw)
                .background,
            Rgb(221, 221, 255));
  EXPECT_EQ(Look("Raven", {"killer=Raven", "killed=Raven"}, sw).background,
            Rgb(170, 255, 170));
  EXPECT_EQ(
      Look("Raven", {"killed=Raven", "killer=Raven"}, sw, true).background,
      Rgb(255, 144, 144));
  EXPECT_EQ(Look("Raven", {"killed=Raven"}, sw, true).background,
            Rgb(0, 187, 0));
  // Marks of other nicks, and of a nick that merely begins alike, do nothing.
  EXPECT_EQ(Look("Raven", {"killer=Ravenous", "killer=Wolf"}, sw).background,
            kDefaultColour);
}

// Default switches: a selected entry gets its own colours and a focus rectangle. "blocked" marks
// an entry only after a blank. Index 0 with the header text is drawn bold, unless selected.
TEST(ListMarksTest, SelectionBlockedAndHeaderEntries) {
  ListMarkSwitches sw;
  ListEntryLook sel = Look("Raven", {}, sw, true);
  EXPECT_EQ(sel.background, Rgb(241, 193, 94));
  EXPECT_EQ(sel.text, Rgb(0, 0, 0));
  EXPECT_TRUE(sel.focus_rect);

  ListEntryLook blocked = Look("Client Raven blocked by server", {}, sw, true);
  EXPECT_EQ(blocked.text, Rgb(255, 0, 0));
  EXPECT_EQ(blocked.background, Rgb(221, 221, 221));
  EXPECT_EQ(Look("blocked_one", {}, sw).text,
            kDefaultColour);  // needs the blank

  ListEntryLook header = Look("---- ВСЕ ИГРОКИ ----", {}, sw, false, 0);
  EXPECT_TRUE(header.bold);
  EXPECT_EQ(header.background, Rgb(155, 185, 224));
  EXPECT_EQ(Look("---- ВСЕ ИГРОКИ ----", {}, sw, true, 0).background,
            Rgb(241, 193, 94));
  // Entry 0 of ListName2 is a player, not the header.
  EXPECT_FALSE(ListEntryMarks("Raven", 0, "Raven", false, {}, sw).bold);
}

// Random marks include an empty nick, and maxhim runs from 0 to 3. There is no fixed answer;
// Look's own expectations check that walk and counts agree.
TEST(ListMarksTest, CountsAgreeWithTheWalkOnRandomMarks) {
  std::mt19937 rng(3);
  const std::vector<std::string> kinds = {"hims=", "killer=", "killed="};
  const std::vector<std::string> nicks = {"Raven", "Wolf", ""};
  for (int round = 0; round < 200; ++round) {
    Marks marks;
    for (int i = 0, n = rng() % 12; i < n; ++i) {
      marks.push_back(kinds[rng() % 3] + nicks[rng() % 3]);
    }
    ListMarkSwitches sw{.hlhit = rng() % 2 == 0,
                        .hlhim = rng() % 2 == 0,
                        .maxhim = double(rng() % 4)};
    for (const auto& n : nicks) Look(n, marks, sw, rng() % 2 == 0);
  }
}

// Adds marks one at a time to both the counts and the list and compares after each step. After
// Clear, the counts give the default background.
TEST(ListMarksTest, CountsFollowMarksAddedOneByOne) {
  ListMarkSwitches sw{.hlhit = true, .hlhim = true, .maxhim = 2};
  SuspectMarkCounts counts;
  Marks marks;
  for (const char* m :
       {"hims=Raven", "killer=Raven", "hims=Raven", "hims=Raven"}) {
    counts.Add(m);
    marks.push_back(m);
    EXPECT_EQ(
        ListEntryMarks("Raven", 2, "x", false, counts, sw).background,
        ListEntryMarksByWalk("Raven", 2, "x", false, marks, sw).background);
  }
  counts.Clear();
  EXPECT_EQ(ListEntryMarks("Raven", 2, "x", false, counts, sw).background,
            kDefaultColour);
}

// By kill format: 0 gives no buttons, 1 and 2 only the first, 3 to 5 all three. AllPlayersButtons
// keeps only the third, and gives none for format 0.
TEST(FragButtonsTest, RuleByKillFormat) {
  EXPECT_EQ(FragButtonRule(0), (FragButtons{false, false, false}));
  EXPECT_EQ(FragButtonRule(1), (FragButtons{true, false, false}));
  EXPECT_EQ(FragButtonRule(2), (FragButtons{true, false, false}));
  for (int f : {3, 4, 5})
    EXPECT_EQ(FragButtonRule(f), (FragButtons{true, true, true}));
  EXPECT_EQ(AllPlayersButtons(3), (FragButtons{false, false, true}));
  EXPECT_EQ(AllPlayersButtons(0), (FragButtons{false, false, false}));
}

// A ListName2 index is one less than the ListName index, and ListName entry 0 has no ListName2
// counterpart.
TEST(ListOffsetTest, ListNameIsOneAheadOfListName2) {
  EXPECT_EQ(ListNameIndexOf(0), 1);
  EXPECT_EQ(ListName2IndexOf(1), 0);
  EXPECT_FALSE(ListName2IndexOf(0).has_value());
}

}  // namespace
}  // namespace vigilog
