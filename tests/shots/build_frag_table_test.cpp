// BuildFragTable: layouts, row selection, base colours and the marks of the
// row assessment and of the hit-impulse marking.
#include "shots/build_frag_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shots/shots_fixtures.h"

namespace vigilog {
namespace {

using testing::FakeTable;
using testing::MakeLog;

// P, W and T are the base foregrounds the layout gives to names, the weapon cell and every
// parameter cell; the assessment and hit-impulse marks replace them cell by cell.
constexpr Colour P = Rgb(128, 0, 0);    // participants
constexpr Colour W = Rgb(0, 0, 128);    // weapon
constexpr Colour T = Rgb(0, 128, 128);  // parameters
// D is what a cell gets when no colour applies to it, such as the connecting words of dialects 3
// to 5, and it is the expected background of every row that carries no pale mark.
constexpr Colour D = kDefaultColour;
// kRed marks a value over its limit or a row whose ammunition has no entry, kPurple a composite
// hit value, and kBlue a listed hit impulse.
constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kPurple = Rgb(128, 0, 128);
constexpr Colour kBlue = Rgb(0, 0, 255);
// kPale is a background, not a foreground: it shades rows that the assessment leaves unchecked,
// from the weapon cell to the end of the row.
constexpr Colour kPale = Rgb(254, 248, 222);

// Reads columns 0 to t.columns - 1 of one row, so that a whole row compares in a single EXPECT_EQ
// and a failure prints every cell at once.
std::vector<std::string> RowTexts(const FragTable& t, std::size_t row) {
  std::vector<std::string> texts;
  for (std::size_t c = 0; c < t.columns; ++c)
    texts.emplace_back(t.text(row, c));
  return texts;
}
// Same walk as RowTexts, but collecting the foreground colour of each cell.
std::vector<Colour> RowFg(const FragTable& t, std::size_t row) {
  std::vector<Colour> colours;
  for (std::size_t c = 0; c < t.columns; ++c)
    colours.push_back(t.fg(row, c));
  return colours;
}
// Same walk again, collecting backgrounds, which is where the pale mark shows.
std::vector<Colour> RowBg(const FragTable& t, std::size_t row) {
  std::vector<Colour> colours;
  for (std::size_t c = 0; c < t.columns; ++c)
    colours.push_back(t.bg(row, c));
  return colours;
}

// When the selection takes no line, the table is one row of one cell holding a message, and saving
// is switched off; the ASSERTs stop the helper before text(0, 0) is read from a table of another
// shape.
void ExpectNoShots(const FragTable& t) {
  ASSERT_EQ(t.columns, 1u);
  ASSERT_EQ(t.rows(), 1u);
  EXPECT_EQ(t.text(0, 0), "нет выстрелов");
  EXPECT_FALSE(t.save_enabled);
}

// One log line for each dialect, with the cells it must split into and their foregrounds; the
// background is expected to be D throughout.
struct LayoutCase {
  int dialect;
  std::string line;
  std::vector<std::string> texts;
  std::vector<Colour> fg;
};

// Dialects 1 and 2 show the shooter, the bracketed weapon and one cell per key-value pair, with no
// victim cell; dialects 3 to 5 keep the victim, "killed by", the killer and "from" as separate
// cells, and the weapon loses its brackets.
TEST(BuildFragTable, LaysOutEachDialectWithBaseColours) {
  const LayoutCase cases[] = {
      {1,
       "Wolf_77 [mp_wpn_bm16] Raven HT 3 HP 0.65 BT 1 HIM 120.00 K_AP 0.10",
       {"Wolf_77", "[mp_wpn_bm16]", "HT 3", "HP 0.65", "BT 1", "HIM 120.00",
        "K_AP 0.10"},
       {P, W, T, T, T, T, T}},
      {2,
       "Wolf_77 [mp_wpn_bm16] Raven HP 2+0.65 DIST 35.20 K_AP -0.10",
       {"Wolf_77", "[mp_wpn_bm16]", "HP 2+0.65", "DIST 35.20", "K_AP -0.10"},
       {P, W, T, T, T}},
      {3,
       "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 "
       "HIM=120.00",
       {"Raven", "killed by", "Wolf_77", "from", "mp_wpn_bm16", "HT=3", "BT=1",
        "HIT=0.65", "AP=0.10", "HIM=120.00"},
       {P, D, P, D, W, T, T, T, T, T}},
      {4,
       "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 "
       "HIM=120.00",
       {"Raven", "killed by", "Wolf_77", "from", "mp_wpn_bm16", "HT=3",
        "HIT=0.65", "AP=0.10", "HIM=120.00"},
       {P, D, P, D, W, T, T, T, T}},
      {5,
       "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 "
       "DST=35.20",
       {"Raven", "killed by", "Wolf_77", "from", "mp_wpn_bm16", "HT=3",
        "HIT=0.65", "AP=0.10", "DST=35.20"},
       {P, D, P, D, W, T, T, T, T}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.dialect);
    // All five dialects use the same build, so only the dialect decides the layout.
    const ParsedLog log = MakeLog({c.line}, c.dialect, 3795);
    // The all-players table and the shooter's own table must give the same single row, and t.nick
    // reports whichever nick was asked for.
    for (std::string_view nick :
         {std::string_view(kAllPlayers), std::string_view("Wolf_77")}) {
      // Default Options and no table leave every switch off, so only base colours may appear.
      const FragTable t =
          BuildFragTable(log, nick, FragMode::kKiller, Options{}, nullptr);
      ASSERT_EQ(t.rows(), 1u);
      EXPECT_EQ(t.columns, c.texts.size());
      EXPECT_EQ(RowTexts(t, 0), c.texts);
      EXPECT_EQ(RowFg(t, 0), c.fg);
      EXPECT_EQ(RowBg(t, 0), std::vector<Colour>(c.texts.size(), D));
      EXPECT_TRUE(t.save_enabled);
      EXPECT_EQ(t.nick, nick);
    }
  }
}

TEST(BuildFragTable, SelectsRowsOfDialect3ByModeWithExactComparison) {
  const ParsedLog log = MakeLog(
      {
          "Raven killed by Wolf from mp_wpn_abc HT=1 BT=1 HIT=0.65 AP=0.10 "
          "HIM=1.00",  // 0
          "Wolf killed by Raven from mp_wpn_abc HT=2 BT=1 HIT=0.65 AP=0.10 "
          "HIM=1.00",  // 1
          "Raven killed by Raven from mp_wpn_abc HT=3 BT=1 HIT=0.65 AP=0.10 "
          "HIM=1.00",  // 2
          "Raven2 killed by Wolf from mp_wpn_abc HT=4 BT=1 HIT=0.65 AP=0.10 "
          "HIM=1.00",  // 3
          "Wolf killed by Raven2 from mp_wpn_abc HT=5 BT=1 HIT=0.65 AP=0.10 "
          "HIM=1.00",  // 4
      },
      3, 3795);
  // Column 5 is the HT cell in the dialect-3 layout, and each line has its own HT value, so this
  // list shows which lines were taken and in what order.
  auto hts = [](const FragTable& t) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < t.rows(); ++r)
      out.emplace_back(t.text(r, 5));
    return out;
  };
  EXPECT_EQ(hts(BuildFragTable(log, "Raven", FragMode::kKiller, {}, nullptr)),
            (std::vector<std::string>{"HT=2", "HT=3"}));
  EXPECT_EQ(hts(BuildFragTable(log, "Raven", FragMode::kKilled, {}, nullptr)),
            (std::vector<std::string>{"HT=1", "HT=3"}));
  // In kAll the self-kill matches both ways but still gives one row, so the result is HT=1, HT=2,
  // HT=3 rather than four rows.
  EXPECT_EQ(hts(BuildFragTable(log, "Raven", FragMode::kAll, {}, nullptr)),
            (std::vector<std::string>{"HT=1", "HT=2", "HT=3"}));
  // The all-players table takes every line in file order, whatever the mode.
  EXPECT_EQ(
      hts(BuildFragTable(log, kAllPlayers, FragMode::kKiller, {}, nullptr)),
      (std::vector<std::string>{"HT=1", "HT=2", "HT=3", "HT=4", "HT=5"}));
  // "Rav" is a prefix of both Raven names, yet it matches no line, which shows that the comparison
  // is exact and not by prefix.
  ExpectNoShots(BuildFragTable(log, "Rav", FragMode::kAll, {}, nullptr));
}

// With the weapon in brackets and no "from" after the killer, the line is taken neither for its
// killer nor for its victim, yet the all-players table still lays it out with the brackets kept in
// column 4.
TEST(BuildFragTable, KillerWithoutFollowingFromIsOnlyInTheAllPlayersTable) {
  const ParsedLog log = MakeLog(
      {"Raven killed by Wolf [mp_wpn_abc] HT=1 BT=1 HIT=0.65 AP=0.10 HIM=1.00"},
      3, 3795);
  ExpectNoShots(BuildFragTable(log, "Wolf", FragMode::kKiller, {}, nullptr));
  ExpectNoShots(BuildFragTable(log, "Raven", FragMode::kKilled, {}, nullptr));
  const FragTable all =
      BuildFragTable(log, kAllPlayers, FragMode::kAll, {}, nullptr);
  ASSERT_EQ(all.rows(), 1u);
  EXPECT_EQ(all.text(0, 0), "Raven");
  EXPECT_EQ(all.text(0, 2), "Wolf");
  EXPECT_EQ(all.text(0, 4), "[mp_wpn_abc]");
}

// In dialect 1 only the first word, the shooter, selects a line: whatever the mode, the line where
// Raven is the victim and the line shot by Raven2 are both left out.
TEST(BuildFragTable, Dialect1SelectsTheShooterInEveryMode) {
  const ParsedLog log = MakeLog(
      {
          "Raven2 [mp_wpn_abc] Wolf HT 1 HP 0.65 BT 1 HIM 1.00 K_AP 0.10",
          "Raven [mp_wpn_abc] Wolf HT 2 HP 0.65 BT 1 HIM 1.00 K_AP 0.10",
          "Wolf [mp_wpn_abc] Raven HT 3 HP 0.65 BT 1 HIM 1.00 K_AP 0.10",
      },
      1, 3312);
  for (FragMode mode : {FragMode::kKiller, FragMode::kKilled, FragMode::kAll}) {
    // Column 2 holds "HT 2" only for the line shot by Raven, so a single row with that text proves
    // the selection.
    const FragTable t = BuildFragTable(log, "Raven", mode, {}, nullptr);
    ASSERT_EQ(t.rows(), 1u);
    EXPECT_EQ(t.text(0, 0), "Raven");
    EXPECT_EQ(t.text(0, 2), "HT 2");
  }
}

// A log with no lines, built with dialect 0 and build 0, gives the no-shots table even for all
// players.
TEST(BuildFragTable, EmptyStoreAndUnknownPlayerShowNoShots) {
  ExpectNoShots(BuildFragTable(MakeLog({}, 0, 0), kAllPlayers, FragMode::kAll,
                               {}, nullptr));
  // Raven only appears here as the victim of a dialect-2 line, so killer mode finds nothing for
  // him.
  const ParsedLog log =
      MakeLog({"Wolf [mp_wpn_abc] Raven HP 0.65 K_AP 0.10"}, 2, 3795);
  ExpectNoShots(BuildFragTable(log, "Raven", FragMode::kKiller, {}, nullptr));
}

// The log is destroyed before the cells are read, so the table has to keep its own copies of the
// texts rather than point into the log.
TEST(BuildFragTable, CellsOutliveTheStore) {
  FragTable t;
  {
    const ParsedLog log =
        MakeLog({"Wolf_77 [mp_wpn_bm16] Raven HP 0.65 K_AP 0.10"}, 2, 3795);
    t = BuildFragTable(log, kAllPlayers, FragMode::kAll, {}, nullptr);
  }
  EXPECT_EQ(t.text(0, 0), "Wolf_77");
  EXPECT_EQ(t.text(0, 2), "HP 0.65");
}

// A table big enough to be filled by several threads, with every kind of
// mark, is the small table repeated row for row.
TEST(BuildFragTable, BigTableFilledOnThreadsEqualsTheSmallOne) {
  // A single table entry for mp_wpn_abc with AP key 0.10, hit limit 0.5 and hit impulse limit
  // 120.00; the other weapons in the lines have no entry.
  FakeTable table;
  table.Limits("mp_wpn_abc", "0.10", "0.5", "120.00");
  const std::vector<std::string> lines = {
      "Raven killed by Wolf from mp_wpn_abc HT=1 BT=2 HIT=0.60 AP=0.10 "
      "HIM=50.00",
      "Wolf killed by Raven from mp_wpn_abc HT=1 BT=2 HIT=3+0.40 AP=0.10 "
      "HIM=121.00",
      "Wolf killed by Raven from grenade_f1 HT=1 BT=2 HIT=0.40 AP=0.10 "
      "HIM=1.00",
      "Wolf killed by Raven from mp_wpn_xyz HT=1 BT=2 HIT=0.40 AP=0.30 "
      "HIM=50.00",
      "Wolf killed by Raven",
  };
  Options options;
  // All three marks are on: composite values, limits, and listed hit impulses.
  options.hlsostav = options.hlhit = options.hlhim = true;
  options.hims = "50.00;";
  // With maxhim 0, a single listed row is already more than maxhim, so the listed marking is the
  // same in the small table and in the big one, although the number of listed rows grows with the
  // size of the table.
  options.maxhim = 0;
  const FragTable small = BuildFragTable(MakeLog(lines, 3, 3795), kAllPlayers,
                                         FragMode::kAll, options, &table);
  std::vector<std::string> many;
  // 300001 is not a multiple of 5, so the last cycle is cut short: row 300000 repeats lines[0].
  constexpr std::size_t kRows = 300001;  // several threads' worth
  many.reserve(kRows);
  for (std::size_t r = 0; r < kRows; ++r) many.push_back(lines[r % lines.size()]);
  const FragTable big = BuildFragTable(MakeLog(many, 3, 3795), kAllPlayers,
                                       FragMode::kAll, options, &table);
  ASSERT_EQ(big.rows(), kRows);
  ASSERT_EQ(big.columns, small.columns);
  // wrong limits the output to about five failing cells: the row loop stops once five are counted,
  // instead of printing thousands of failures.
  std::size_t wrong = 0;
  for (std::size_t r = 0; r < kRows && wrong < 5; ++r) {
    for (std::size_t c = 0; c < big.columns; ++c) {
      const std::size_t s = r % lines.size();
      if (big.text(r, c) != small.text(s, c) || big.fg(r, c) != small.fg(s, c) ||
          big.bg(r, c) != small.bg(s, c)) {
        ADD_FAILURE() << "row " << r << " column " << c;
        ++wrong;
      }
    }
  }
  // Every mark is there to compare: over limit, composite, listed, pale.
  EXPECT_EQ(small.fg(0, 7), kRed);
  EXPECT_EQ(small.fg(1, 7), kPurple);
  EXPECT_EQ(small.bg(2, 4), kPale);
  EXPECT_EQ(small.fg(3, 9), kBlue);
}

// InkOf turns a colour into a palette index: the default colour keeps kDefaultInk, and asking
// twice for the same colour returns the same ink.
TEST(FragTablePalette, OneInkPerColourAndNoSilentWrap) {
  FragTable t;
  EXPECT_EQ(t.InkOf(kDefaultColour), kDefaultInk);
  const Ink red = t.InkOf(kRed);
  EXPECT_EQ(t.InkOf(kRed), red);
  // On an empty table Add puts its cell at row 0, column 0, with the given foreground and
  // background.
  t.Add("a", kRed, kPale);
  EXPECT_EQ(t.fg(0, 0), kRed);
  EXPECT_EQ(t.bg(0, 0), kPale);
  // Rgb(i, 1, 2) gives a new colour for each i, so the palette fills up to exactly 256 entries.
  for (int i = 0; t.palette.size() < 256; ++i) t.InkOf(Rgb(i, 1, 2));
  // Once 256 inks exist, a new colour throws instead of reusing an index, which would silently
  // recolour cells that already exist.
  EXPECT_THROW(t.InkOf(Rgb(9, 9, 9)), std::length_error);
  EXPECT_EQ(t.fg(0, 0), kRed);  // earlier inks stay what they were
}

// --- composite colour
// ---------------------------------------------------------

struct CompositeCase {
  // column is the index of the hit cell in that dialect's layout: 2 for dialect 2, 7 for 3, 6 for
  // 5 and 3 for 1.
  int dialect;
  int build;
  std::string line;
  bool hlsostav;
  bool hlhit;
  std::size_t column;
  Colour expected;
};

// A composite hit value such as 2+0.50 turns purple only when hlsostav is on; mp_wpn_toz34 and the
// dialect-5 line under its build keep T even with the switch on.
TEST(BuildFragTable, CompositeColourAndItsPrecedence) {
  FakeTable table;
  // The hit limits "0.5; 0.55" let 0.50 pass, so with hlhit also on the 3+0.50 row stays purple,
  // while 3+0.60 goes over and turns red instead.
  table.Limits("mp_wpn_abc", "0.10", "0.5; 0.55");
  const CompositeCase cases[] = {
      {2, 3795, "Wolf [mp_wpn_abc] Raven HP 2+0.50 DIST 3.00 K_AP 0.10", true,
       false, 2, kPurple},
      {2, 3795, "Wolf [mp_wpn_abc] Raven HP 2+0.50 DIST 3.00 K_AP 0.10", false,
       false, 2, T},
      {2, 3795, "Wolf [mp_wpn_toz34] Raven HP 2+0.50 DIST 3.00 K_AP 0.10", true,
       false, 2, T},
      {3, 3795,
       "Raven killed by Wolf from mp_wpn_abc HT=1 BT=1 HIT=2+0.50 AP=0.10 "
       "HIM=1.00",
       true, false, 7, kPurple},
      {5, 3967,
       "Raven killed by Wolf from mp_wpn_abc HT=1 HIT=2+0.50 AP=0.10 DST=1.00",
       true, false, 6, T},
      // Over the limit wins over the composite colour.
      {1, 3312,
       "Wolf [mp_wpn_abc] Raven HT 1 HP 3+0.60 BT 1 HIM 1.00 K_AP 0.10", true,
       true, 3, kRed},
      {1, 3312,
       "Wolf [mp_wpn_abc] Raven HT 1 HP 3+0.50 BT 1 HIM 1.00 K_AP 0.10", true,
       true, 3, kPurple},
  };
  for (const CompositeCase& c : cases) {
    SCOPED_TRACE(c.line);
    Options options;
    // Each case sets both switches itself, because a fresh Options holds them off.
    options.hlsostav = c.hlsostav;
    options.hlhit = c.hlhit;
    const FragTable t =
        BuildFragTable(MakeLog({c.line}, c.dialect, c.build), kAllPlayers,
                       FragMode::kAll, options, &table);
    EXPECT_EQ(t.fg(0, c.column), c.expected);
  }
}

// --- row assessment
// -------------------------------------------------------------

struct AssessCase {
  // name labels the case in SCOPED_TRACE, so a failure shows which rule broke.
  const char* name;
  int dialect;
  int build;
  std::string line;
  std::vector<Colour> fg;
  // An empty bg stands for all-default, because the column count differs between dialects.
  std::vector<Colour> bg;  // empty: all default
};

TEST(BuildFragTable, RowAssessment) {
  // Two entries share mp_wpn_abc with AP keys 0.10 and -0.10, so the sign of the AP value picks
  // the limit: 0.55 for one and 0.7 for the other.
  FakeTable table;
  // mp_wpn_def writes its hit limit with a decimal comma and has an impulse limit that is no
  // number; mp_wpn_bad has a hit limit that is no number; mp_wpn_semi has a limit ending in ';'.
  table.Limits("mp_wpn_abc", "0.10", "0.5; 0.55", "120.00")
      .Limits("mp_wpn_abc", "-0.10", "0.7")
      .Limits("mp_wpn_def", "0.10", "0,55", "abc")
      .Limits("mp_wpn_bad", "0.10", "abc", "1.00")
      .Limits("mp_wpn_semi", "0.10", "0.9;");
  // In the 10-column dialect-3 layout the pale shading starts at the weapon cell, column 4, and
  // runs to the end of the row.
  const std::vector<Colour> pale10 = {D,     D,     D,     D,     kPale,
                                      kPale, kPale, kPale, kPale, kPale};
  // The cases start with dialect 1: 0.60 over 0.55 is red, 0.55 and 120.00 are equal and stay T,
  // and 120.01 is over; K_AP 0.20 has no entry, so the weapon, HP, HIM and K_AP cells are red.
  const AssessCase cases[] = {
      {"over hit power",
       1,
       3312,
       "Wolf [mp_wpn_abc] Raven HT 1 HP 0.60 BT 1 HIM 1.00 K_AP 0.10",
       {P, W, T, kRed, T, T, T},
       {}},
      {"equal is not over",
       1,
       3312,
       "Wolf [mp_wpn_abc] Raven HT 1 HP 0.55 BT 1 HIM 120.00 K_AP 0.10",
       {P, W, T, T, T, T, T},
       {}},
      {"over hit impulse",
       1,
       3312,
       "Wolf [mp_wpn_abc] Raven HT 1 HP 0.55 BT 1 HIM 120.01 K_AP 0.10",
       {P, W, T, T, T, kRed, T},
       {}},
      {"unknown ammunition",
       1,
       3312,
       "Wolf [mp_wpn_abc] Raven HT 1 HP 9.60 BT 1 HIM 999.00 K_AP 0.20",
       {P, kRed, T, kRed, T, kRed, kRed},
       {}},
      {"a limit ending in ';' reads as no entry",
       1,
       3312,
       "Wolf [mp_wpn_semi] Raven HT 1 HP 0.10 BT 1 HIM 1.00 K_AP 0.10",
       {P, kRed, T, kRed, T, kRed, kRed},
       {}},
      {"level prefix",
       1,
       3312,
       "Wolf [level_prefix_mp_wpn_abc] Raven HT 1 HP 0.60 BT 1 HIM 1.00 K_AP "
       "0.10",
       {P, W, T, kRed, T, T, T},
       {}},
      {"decimal comma in the limit",
       3,
       3795,
       "Raven killed by Wolf from mp_wpn_def HT=1 BT=1 HIT=0.56 AP=0.10 "
       "HIM=9.00",
       {P, D, P, D, W, T, T, kRed, T, T},
       {}},
      {"a limit that is no number stops the row",
       3,
       3795,
       "Raven killed by Wolf from mp_wpn_bad HT=1 BT=1 HIT=9.00 AP=0.10 "
       "HIM=9.00",
       {P, D, P, D, W, T, T, T, T, T},
       {}},
      {"a hit impulse limit that is no number marks only hit power",
       3,
       3795,
       "Raven killed by Wolf from mp_wpn_def HT=1 BT=1 HIT=0.60 AP=0.10 "
       "HIM=9999.00",
       {P, D, P, D, W, T, T, kRed, T, T},
       {}},
      {"grenade is unchecked",
       3,
       3795,
       "Raven killed by Wolf from grenade_f1 HT=1 BT=1 HIT=9.00 AP=0.10 "
       "HIM=9.00",
       {P, D, P, D, W, T, T, T, T, T},
       pale10},
      {"weapon equal to column 0",
       3,
       3795,
       "Raven killed by Wolf from Raven HT=1 BT=1 HIT=9.00 AP=0.10 HIM=9.00",
       {P, D, P, D, W, T, T, T, T, T},
       pale10},
      {"bracketed weapon equal to the killer",
       1,
       3312,
       "Wolf [Wolf] Raven HT 1 HP 9.00 BT 1 HIM 9.00 K_AP 0.10",
       {P, W, T, T, T, T, T},
       {D, kPale, kPale, kPale, kPale, kPale, kPale}},
      {"CS dialect 3 keeps the sign of the AP key",
       3,
       3795,
       "Raven killed by Wolf from mp_wpn_abc HT=1 BT=1 HIT=0.60 AP=-0.10 "
       "HIM=9.00",
       {P, D, P, D, W, T, T, T, T, T},
       {}},
      {"CoP dialect 5 drops the sign of the AP key",
       5,
       3967,
       "Raven killed by Wolf from mp_wpn_abc HT=1 HIT=0.60 AP=-0.10 DST=9.00",
       {P, D, P, D, W, T, kRed, T, T},
       {}},
      {"CS dialect 1 is outside the map",
       1,
       3795,
       "Wolf [grenade_f1] Raven HT 1 HP 9.60 BT 1 HIM 999.00 K_AP 0.20",
       {P, W, T, T, T, T, T},
       {}},
      {"SoC dialect 3 is outside the map",
       3,
       3312,
       "Raven killed by Wolf from mp_wpn_zzz HT=1 BT=1 HIT=9.00 AP=0.10 "
       "HIM=9.00",
       {P, D, P, D, W, T, T, T, T, T},
       {}},
  };
  // Only hlhit is on, so the foregrounds show limit marks alone, with no composite or listed
  // colours.
  Options options;
  options.hlhit = true;
  for (const AssessCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FragTable t =
        BuildFragTable(MakeLog({c.line}, c.dialect, c.build), kAllPlayers,
                       FragMode::kAll, options, &table);
    ASSERT_EQ(t.rows(), 1u);
    EXPECT_EQ(RowFg(t, 0), c.fg);
    EXPECT_EQ(RowBg(t, 0),
              c.bg.empty() ? std::vector<Colour>(t.columns, D) : c.bg);
  }
}

// Without any table every checked row counts as unknown ammunition: in the dialect-4 layout the
// weapon (4), HIT (6), AP (7) and HIM (8) cells turn red.
TEST(BuildFragTable, MissingTableMarksEveryCheckedRowAsUnknownAmmunition) {
  Options options;
  options.hlhit = true;
  const FragTable t =
      BuildFragTable(MakeLog({"Raven killed by Wolf from mp_wpn_abc HT=1 "
                              "HIT=0.10 AP=0.10 HIM=1.00"},
                             4, 3795),
                     kAllPlayers, FragMode::kAll, options, nullptr);
  EXPECT_EQ(RowFg(t, 0),
            (std::vector<Colour>{P, D, P, D, kRed, T, kRed, kRed, kRed}));
}

// The rows would have no entry and a listed impulse, yet with every switch off in a default
// Options all three keep the base colours.
TEST(BuildFragTable, SwitchesOffLeaveBaseColours) {
  FakeTable table;
  const FragTable t = BuildFragTable(
      MakeLog({"Wolf [mp_wpn_abc] Raven HT 1 HP 9.60 BT 1 HIM 50.00 K_AP 0.20",
               "Wolf [mp_wpn_abc] Raven HT 1 HP 9.60 BT 1 HIM 50.00 K_AP 0.20",
               "Wolf [mp_wpn_abc] Raven HT 1 HP 9.60 BT 1 HIM 50.00 K_AP 0.20"},
              1, 3312),
      kAllPlayers, FragMode::kAll, Options{}, &table);
  for (std::size_t r = 0; r < 3; ++r)
    EXPECT_EQ(RowFg(t, r), (std::vector<Colour>{P, W, T, T, T, T, T}));
}

// --- hit-impulse marking
// ---------------------------------------------------------

std::string D3(const std::string& weapon, const std::string& him) {
  // Builds a dialect-3 kill by Wolf on Raven with low fixed values, varying only the weapon and
  // HIM, so column 9 of each row is the hit-impulse cell.
  return "Raven killed by Wolf from " + weapon +
         " HT=1 BT=1 HIT=0.10 AP=0.10 HIM=" + him;
}

// Lays the lines out for all players with hlhim on and returns the foreground of column 9 for each
// row, in file order.
std::vector<Colour> HimColours(const std::vector<std::string>& lines,
                               double maxhim, bool hlhit = false) {
  Options options;
  options.hlhim = true;
  options.hlhit = hlhit;
  options.maxhim = maxhim;
  FakeTable table;  // empty: with hlhit every checked row is unknown ammunition
  const FragTable t = BuildFragTable(MakeLog(lines, 3, 3795), kAllPlayers,
                                     FragMode::kAll, options, &table);
  std::vector<Colour> out;
  for (std::size_t r = 0; r < t.rows(); ++r) out.push_back(t.fg(r, 9));
  return out;
}

// The listed rows are counted over the whole table and marked only when that count exceeds maxhim:
// two listed rows with maxhim 2 stay T, three turn blue, and the unlisted 51.00 row never changes.
TEST(BuildFragTable, HitImpulseMarkingNeedsMoreThanMaxhimRows) {
  const std::string listed = D3("mp_wpn_abc", "50.00");
  const std::string unlisted = D3("mp_wpn_abc", "51.00");
  EXPECT_EQ(HimColours({listed, listed, unlisted}, 2),
            (std::vector<Colour>{T, T, T}));
  EXPECT_EQ(HimColours({listed, listed, listed, unlisted}, 2),
            (std::vector<Colour>{kBlue, kBlue, kBlue, T}));
  // All listed values count together.
  EXPECT_EQ(HimColours(
                {listed, D3("mp_wpn_abc", "37.50"), D3("mp_wpn_x", "0.00")}, 2),
            (std::vector<Colour>{kBlue, kBlue, kBlue}));
  EXPECT_EQ(HimColours({listed, listed, listed}, 3),
            (std::vector<Colour>{T, T, T}));
  // maxhim is a number: 2.5 needs three rows.
  EXPECT_EQ(HimColours({listed, listed, listed}, 2.5),
            (std::vector<Colour>{kBlue, kBlue, kBlue}));
}

// The knife at 50.00, the gauss at 75.00, [mp_actor] and a weapon equal to the victim are left out
// of the count; only the knife rows at 37.50 count toward maxhim.
TEST(BuildFragTable, KnifeAndGaussExceptionsAndSelfShots) {
  const std::string knife50 = D3("mp_wpn_knife", "50.00");
  const std::string gauss75 = D3("mp_wpn_gauss", "75.00");
  const std::string knife37 = D3("mp_wpn_knife", "37.50");
  const std::string actor =
      "Raven killed by Wolf [mp_actor] HT=1 BT=1 HIT=0.10 AP=0.10 HIM=50.00";
  const std::string self =
      "Raven killed by Wolf [Raven] HT=1 BT=1 HIT=0.10 AP=0.10 HIM=50.00";
  // Excluded rows do not count: two counted rows only.
  EXPECT_EQ(HimColours({knife50, gauss75, actor, self, knife37, knife37}, 2),
            (std::vector<Colour>{T, T, T, T, T, T}));
  // With a third counted row the knife 37.50 rows are marked, the 50.00
  // and 75.00 knife and gauss rows are set back, the excluded rows stay as they
  // are.
  EXPECT_EQ(
      HimColours({knife50, gauss75, actor, self, knife37, knife37, knife37}, 2),
      (std::vector<Colour>{T, T, T, T, kBlue, kBlue, kBlue}));
  // The reset replaces an over-limit (here unknown-ammunition) colour too.
  EXPECT_EQ(HimColours({knife50, knife37, knife37, knife37}, 2, true),
            (std::vector<Colour>{T, kBlue, kBlue, kBlue}));
}

// With hlhit on and an empty table, every row starts red as unknown ammunition; the three listed
// rows then turn blue, while the unlisted 51.00 row stays red.
TEST(BuildFragTable, ListedColourReplacesOverLimitColour) {
  EXPECT_EQ(HimColours({D3("mp_wpn_abc", "50.00"), D3("mp_wpn_abc", "50.00"),
                        D3("mp_wpn_abc", "50.00"), D3("mp_wpn_abc", "51.00")},
                       2, true),
            (std::vector<Colour>{kBlue, kBlue, kBlue, kRed}));
}

}  // namespace
}  // namespace vigilog
