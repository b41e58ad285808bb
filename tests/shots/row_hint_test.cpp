// Row hints: the texts with their exact blanks and CR characters, and the
// order of the override tests.
#include "shots/row_hint.h"

#include <gtest/gtest.h>

#include "shots/build_frag_table.h"
#include "shots/shots_fixtures.h"

namespace vigilog {
namespace {

using testing::FakeTable;
using testing::MakeLog;

// HintOf turns one kill line into a one-line log in the given kill format and game build, builds
// the frag table for all players with default options, and asks for the hint of row 0, so each
// case checks the hint of exactly that line's row.
std::string HintOf(const std::string& line, int dialect, int build,
                   const FakeTable* table) {
  const ParsedLog log = MakeLog({line}, dialect, build);
  const FragTable t =
      BuildFragTable(log, kAllPlayers, FragMode::kAll, Options{}, table);
  return RowHint(t, 0, build, table);
}

// One table-driven case: a trace label, the kill format and game build the line is parsed under,
// the kill line itself, and the exact hint text expected for its row.
struct HintCase {
  const char* name;
  int dialect;
  int build;
  std::string line;
  std::string hint;
};

TEST(RowHint, Texts) {
  FakeTable table;
  // mp_wpn_abc under AP key 0.10 has both limits and a title; mp_wpn_def has only a HitPower limit
  // and no title, so its hint names the weapon code and shows "нет данных" for HIM; a line with AP
  // 0.20 finds no entry at all.
  table.Limits("mp_wpn_abc", "0.10", "0.5; 0.55", "120.00")
      .Title("mp_wpn_abc", "ABC-74")
      .Limits("mp_wpn_def", "0.10", "0.7");
  // The comparison is exact, so every blank and every lone \r in these texts is part of what
  // RowHint must produce.
  const std::string limits_d1 =
      " Максимальные параметры для ABC-74: \r\r HP=0.5; 0.55  ;  HIM=120.00  ; "
      " K_AP 0.10\r";
  // The cases follow the override order: self-kills and mp_actor give the self text, grenade wins
  // over a missing entry, explosive is checked last, and a dialect-1 line under build 3795 gets an
  // empty hint.
  const HintCase cases[] = {
      {"dialect 1", 1, 3312,
       "Wolf [mp_wpn_abc] Raven HT 1 HP 0.6 BT 1 HIM 1.00 K_AP 0.10",
       limits_d1},
      {"the AP key loses its minus, the cell keeps it", 1, 3312,
       "Wolf [mp_wpn_abc] Raven HT 1 HP 0.6 BT 1 HIM 1.00 K_AP -0.10",
       " Максимальные параметры для ABC-74: \r\r HP=0.5; 0.55  ;  HIM=120.00  "
       ";  K_AP -0.10\r"},
      {"dialect 2 says DIST", 2, 3795,
       "Wolf [mp_wpn_abc] Raven HP 0.6 DIST 1.00 K_AP 0.10",
       " Максимальные параметры для ABC-74: \r\r HP=0.5; 0.55  ;  DIST=120.00  "
       ";  K_AP 0.10\r"},
      {"dialect 3", 3, 3967,
       "Raven killed by Wolf from mp_wpn_abc HT=1 BT=1 HIT=0.6 AP=-0.10 "
       "HIM=1.00",
       " Максимальные параметры для ABC-74: \r\r HIT=0.5; 0.55  ;  AP=-0.10  ; "
       " HIM=120.00\r"},
      {"no title, no hit impulse entry", 5, 3967,
       "Raven killed by Wolf from mp_wpn_def HT=1 HIT=0.6 AP=0.10 DST=1.00",
       " Максимальные параметры для mp_wpn_def: \r\r HIT=0.7  ;  AP=0.10  ;  "
       "HIM=нет данных\r"},
      {"level prefix", 4, 3795,
       "Raven killed by Wolf from level_prefix_mp_wpn_abc HT=1 HIT=0.6 AP=0.10 "
       "HIM=1.00",
       " Максимальные параметры для ABC-74: \r\r HIT=0.5; 0.55  ;  AP=0.10  ;  "
       "HIM=120.00\r"},
      {"no hit power entry, dialect 1", 1, 3312,
       "Wolf [mp_wpn_abc] Raven HT 1 HP 0.6 BT 1 HIM 1.00 K_AP 0.20",
       "\r Параметр K_AP не соответствует стандартному значению \r"},
      {"no hit power entry, dialect 3", 3, 3795,
       "Raven killed by Wolf from mp_wpn_abc HT=1 BT=1 HIT=0.6 AP=0.20 "
       "HIM=1.00",
       "\r Параметр AP не соответствует стандартному значению \r"},
      {"self", 1, 3312,
       "Raven [Raven] Wolf HT 1 HP 0.6 BT 1 HIM 1.00 K_AP 0.10",
       "\r Сам помер, самостоятельно, почти... \r"},
      {"mp_actor", 3, 3795,
       "Raven killed by Wolf [mp_actor] HT=1 BT=1 HIT=0.6 AP=0.10 HIM=1.00",
       "\r Сам помер, самостоятельно, почти... \r"},
      {"grenade wins over no entry", 1, 3312,
       "Wolf [grenade_f1] Raven HT 1 HP 0.6 BT 1 HIM 1.00 K_AP 0.10",
       "\r Проверка гранат не поддерживается \r"},
      {"rpg7", 3, 3795,
       "Raven killed by Wolf from mp_wpn_rpg7 HT=1 BT=1 HIT=0.6 AP=0.10 "
       "HIM=1.00",
       "\r Проверка этого оружия не поддерживается \r"},
      {"explosive is tested last", 3, 3795,
       "Raven killed by Wolf from explosive_grenade HT=1 BT=1 HIT=0.6 AP=0.10 "
       "HIM=1.00",
       "\r Проверка параметров взрыва бочек не поддерживается \r"},
      {"CS dialect 1 is outside the map", 1, 3795,
       "Wolf [mp_wpn_abc] Raven HT 1 HP 0.6 BT 1 HIM 1.00 K_AP 0.10", ""},
  };
  // All cases share one EXPECT, so the trace label is what tells which case failed.
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HintOf(c.line, c.dialect, c.build, &table), c.hint);
  }
}

// Without any weapon table (nullptr) the hint is the same "not standard" text that a missing table
// entry gives.
TEST(RowHint, MissingTableSaysTheAmmunitionIsNotStandard) {
  EXPECT_EQ(
      HintOf("Wolf [mp_wpn_abc] Raven HT 1 HP 0.6 BT 1 HIM 1.00 K_AP 0.10", 1,
             3312, nullptr),
      "\r Параметр K_AP не соответствует стандартному значению \r");
}

// A log with no kill lines still yields a table whose row 0 can be asked for, and its hint is
// empty.
TEST(RowHint, NoHintForTheNoShotsTable) {
  const FragTable t = BuildFragTable(MakeLog({}, 0, 3312), kAllPlayers,
                                     FragMode::kAll, Options{}, nullptr);
  EXPECT_EQ(RowHint(t, 0, 3312, nullptr), "");
}

}  // namespace
}  // namespace vigilog
