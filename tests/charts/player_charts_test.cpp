// A player's charts from the shot index: the limit and the over-limit counts
// are those the shots table colours by, the background is the other players,
// and a bin's shots are found again in the table.
#include "charts/player_charts.h"

#include <gtest/gtest.h>

#include <stop_token>

#include "charts/shot_index.h"
#include "shots/build_frag_table.h"
#include "shots/frag_layout.h"
#include "shots/shots_fixtures.h"

namespace vigilog::charts {
namespace {

using testing::FakeTable;
using testing::MakeLog;

// A Clear Sky dialect-3 kill line: `victim` killed by `killer`.
std::string Kill(const std::string& victim, const std::string& killer,
                 const std::string& weapon, const std::string& hit,
                 const std::string& ap, const std::string& him) {
  // HT and BT are fixed at 1; only the parts passed in vary.
  return victim + " killed by " + killer + " from " + weapon +
         " HT=1 BT=1 HIT=" + hit + " AP=" + ap + " HIM=" + him;
}

// Builds the index without a stop token. The EXPECT reports a missing index but does not stop the
// test.
ShotIndex Index(const ParsedLog& log, const WeaponTableFile* table) {
  std::optional<ShotIndex> index =
      BuildShotIndex(SnapshotForCharts(log), table);
  EXPECT_TRUE(index.has_value());
  return std::move(*index);
}

const PairChart* FindPair(const PlayerCharts& charts, std::string_view weapon,
                          std::string_view ap) {
  // Returns the first pair matching both weapon and AP key, or null.
  for (const PairChart& p : charts.pairs)
    if (p.weapon == weapon && p.ap_key == ap) return &p;
  return nullptr;
}

TEST(PlayerCharts, OverLimitCountsAreTheTablesColouredCells) {
  FakeTable table;
  // The limits are written as the table file holds them: a pair "0.5; 0.55" and a decimal comma
  // "0,65". mp_wpn_def has no impulse limit.
  table.Limits("mp_wpn_abc", "0.10", "0.5; 0.55", "120.00")
      .Limits("mp_wpn_def", "0.10", "0,65");
  // Wolf is the killer in every line but the last, nine shots in all. For abc, 0.55 and 120.00
  // equal the limits and are not over, while 0.56 and 120.01 are.
  const std::vector<std::string> lines = {
      Kill("Raven", "Wolf", "mp_wpn_abc", "0.55", "0.10", "120.00"),  // equal
      Kill("Raven", "Wolf", "mp_wpn_abc", "0.56", "0.10", "120.01"),  // both
      Kill("Raven", "Wolf", "mp_wpn_abc", "3+0.70", "0.10", "99.00"),
      Kill("Raven", "Wolf", "level_prefix_mp_wpn_abc", "0.20", "0.10",
           "99.00"),
      Kill("Raven", "Wolf", "mp_wpn_def", "0.65", "0.10", "1.00"),
      Kill("Raven", "Wolf", "mp_wpn_def", "0.66", "0.10", "1.00"),
      Kill("Raven", "Wolf", "mp_wpn_abc", "abc", "0.10", "500.00"),
      Kill("Raven", "Wolf", "mp_wpn_zzz", "9.00", "0.10", "1.00"),  // no entry
      Kill("Raven", "Wolf", "grenade_f1", "9.00", "0.10", "1.00"),
      Kill("Wolf", "Raven", "mp_wpn_abc", "0.90", "0.10", "1.00"),  // Raven's
  };
  const ParsedLog log = MakeLog(lines, 3, 3795);
  Options options;
  options.hlhit = true;
  // The reference is the killer-mode table for Wolf, built with hlhit on. Its cells in color2 are
  // what the chart over-counts must match.
  const FragTable frag =
      BuildFragTable(log, "Wolf", FragMode::kKiller, options, &table);
  const shots::FragLayout& layout = *shots::LayoutForDialect(3);
  std::size_t red_power = 0, red_impulse = 0;
  for (std::size_t r = 0; r < frag.rows(); ++r) {
    // Unknown ammunition colours the row's cells, the weapon's too: no
    // limit was passed there.
    if (frag.fg(r, layout.weapon_column) == options.color2) continue;
    red_power += frag.fg(r, layout.hit_power_column) == options.color2;
    red_impulse += frag.fg(r, layout.hit_impulse_column) == options.color2;
  }

  const ShotIndex index = Index(log, &table);
  const PlayerCharts charts = ChartsForPlayer(index, "Wolf", options);
  EXPECT_EQ(charts.shots, 9u);
  std::size_t over_power = 0, over_impulse = 0;
  for (const PairChart& p : charts.pairs) {
    over_power += p.hit_power.over;
    over_impulse += p.hit_impulse.over;
  }
  // Three hit-power values and one hit-impulse value are over, as many as the table paints.
  EXPECT_EQ(over_power, red_power);
  EXPECT_EQ(over_power, 3u);
  EXPECT_EQ(over_impulse, red_impulse);
  EXPECT_EQ(over_impulse, 1u);

  const PairChart* abc = FindPair(charts, "mp_wpn_abc", "0.10");
  ASSERT_NE(abc, nullptr);
  EXPECT_EQ(abc->shots, 5u);  // the level prefix is the same weapon
  EXPECT_EQ(abc->hit_power.bins.limit(), 0.55);  // the number after ";"
  EXPECT_EQ(abc->hit_impulse.bins.limit(), 120.0);
  EXPECT_EQ(abc->hit_power.values, 4u);  // "abc" is no number
  const PairChart* def = FindPair(charts, "mp_wpn_def", "0.10");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->hit_power.bins.limit(), 0.65);  // decimal comma
  // No impulse limit was given for mp_wpn_def, so its grid has none.
  EXPECT_FALSE(def->hit_impulse.bins.limit().has_value());
  const PairChart* zzz = FindPair(charts, "mp_wpn_zzz", "0.10");
  ASSERT_NE(zzz, nullptr);
  // A weapon missing from the table still gets a pair, marked as unknown ammunition and with no
  // limit.
  EXPECT_TRUE(zzz->unknown_ammunition);
  EXPECT_FALSE(zzz->hit_power.bins.limit().has_value());
  const PairChart* grenade = FindPair(charts, "grenade_f1", "0.10");
  ASSERT_NE(grenade, nullptr);
  // grenade_f1 is kept as an unchecked pair with no limit.
  EXPECT_TRUE(grenade->unchecked);
  EXPECT_FALSE(grenade->hit_power.bins.limit().has_value());
  // Over-limit shots first: abc (3), then def (1), then by use.
  EXPECT_EQ(charts.pairs[0].weapon, "mp_wpn_abc");
  EXPECT_EQ(charts.pairs[1].weapon, "mp_wpn_def");
}

TEST(PlayerCharts, BackgroundIsTheOtherPlayersOnTheSameBins) {
  FakeTable table;
  table.Limits("mp_wpn_abc", "0.10", "1.00");
  // Wolf has one abc 0.10 shot. Raven's two shots and Fox's 1.50 share that ammunition. Fox's 0.20
  // shot does not, and is left out of the background.
  const ParsedLog log = MakeLog(
      {
          Kill("A", "Wolf", "mp_wpn_abc", "0.50", "0.10", "1.00"),
          Kill("A", "Raven", "mp_wpn_abc", "0.50", "0.10", "1.00"),
          Kill("A", "Raven", "mp_wpn_abc", "0.98", "0.10", "1.00"),
          Kill("A", "Fox", "mp_wpn_abc", "1.50", "0.10", "1.00"),
          Kill("A", "Fox", "mp_wpn_abc", "0.50", "0.20", "1.00"),  // other ammo
      },
      3, 3795);
  const ShotIndex index = Index(log, &table);
  const PlayerCharts charts = ChartsForPlayer(index, "Wolf", Options());
  ASSERT_EQ(charts.pairs.size(), 1u);
  const Distribution& d = charts.pairs[0].hit_power;
  std::uint32_t mine = 0, others = 0, others_over = 0;
  for (std::size_t b = 0; b < d.bins.count(); ++b) {
    mine += d.mine[b];
    others += d.others[b];
    if (d.bins.over(b)) others_over += d.others[b];
  }
  EXPECT_EQ(mine, 1u);
  // Of the three shots by others, only Fox's 1.50 is above the 1.00 limit.
  EXPECT_EQ(others, 3u);
  EXPECT_EQ(others_over, 1u);
  EXPECT_EQ(d.others[d.bins.BinOf(0.5)], 1u);  // Raven's, not Wolf's own
  // The grid spans everybody's values, so Fox's 1.50 has a bin of its own.
  EXPECT_NEAR(d.bins.Upper(d.bins.count() - 1), 1.5, 1e-9);
  EXPECT_FALSE(d.bins.open_end());
}

TEST(PlayerCharts, MostRepeatedImpulseAsTheLogWritesIt) {
  const ParsedLog log = MakeLog(
      {
          Kill("A", "Wolf", "mp_wpn_abc", "0.5", "0.10", "37.50"),
          Kill("A", "Wolf", "mp_wpn_abc", "0.5", "0.10", "120.00"),
          Kill("A", "Wolf", "mp_wpn_abc", "0.5", "0.10", "120.00"),
          Kill("A", "Wolf", "mp_wpn_abc", "0.5", "0.10", "37.50"),
          Kill("A", "Wolf", "mp_wpn_xyz", "0.5", "0.10", "5.00"),
          Kill("A", "Wolf", "mp_wpn_xyz", "0.5", "0.10", "6.00"),
      },
      3, 3795);
  // With no table there are no limits, but impulses are still counted.
  const ShotIndex index = Index(log, nullptr);
  const PlayerCharts charts = ChartsForPlayer(index, "Wolf", Options());
  const PairChart* abc = FindPair(charts, "mp_wpn_abc", "0.10");
  ASSERT_NE(abc, nullptr);
  EXPECT_EQ(abc->common_impulse, "120.00");  // reached two first
  EXPECT_EQ(abc->common_impulse_count, 2u);
  const PairChart* xyz = FindPair(charts, "mp_wpn_xyz", "0.10");
  ASSERT_NE(xyz, nullptr);
  EXPECT_EQ(xyz->common_impulse, "5.00");
  EXPECT_EQ(xyz->common_impulse_count, 1u);
}

TEST(PlayerCharts, TimeLineAgainstTheLimitWithMarks) {
  FakeTable table;
  table.Limits("mp_wpn_abc", "0.10", "0.50", "100.00");
  const ParsedLog log = MakeLog(
      {
          Kill("A", "Wolf", "mp_wpn_abc", "0.25", "0.10", "37.50"),
          Kill("A", "Fox", "mp_wpn_abc", "0.25", "0.10", "1.00"),
          Kill("A", "Wolf", "mp_wpn_abc", "0.75", "0.10", "1.00"),
          Kill("A", "Wolf", "mp_wpn_abc", "0.50", "0.10", "37.50"),
          Kill("A", "Wolf", "mp_wpn_zzz", "0.50", "0.10", "1.00"),  // no limit
      },
      3, 3795);
  const ShotIndex index = Index(log, &table);
  Options options;
  options.hlhim = true;
  // 37.50 is the listed impulse; maxhim limits how many listed shots pass unmarked.
  options.hims = "37.50;";
  options.maxhim = 1;  // two listed shots are more than one
  PlayerCharts charts = ChartsForPlayer(index, "Wolf", options);
  // mp_wpn_zzz has no limit, so only Wolf's three abc shots are plotted.
  ASSERT_EQ(charts.time_line.size(), 3u);
  EXPECT_EQ(charts.time_line[0].x, 0.0);
  EXPECT_EQ(charts.time_line[1].x, 2.0 / 5);
  // y is the value over the limit: 0.25 / 0.50 = 0.5, 0.75 / 0.50 = 1.5 and 0.50 / 0.50 = 1.0.
  EXPECT_EQ(charts.time_line[0].y, 0.5);
  EXPECT_EQ(charts.time_line[1].y, 1.5);
  EXPECT_EQ(charts.time_line[2].y, 1.0);
  // Both 37.50 shots carry the listed-impulse mark, because two exceed maxhim 1. The 0.75 shot is
  // marked as over the limit, which makes three marked points.
  EXPECT_EQ(charts.time_line[0].mark, PointMark::kListedImpulse);
  EXPECT_EQ(charts.time_line[1].mark, PointMark::kOverLimit);
  EXPECT_EQ(charts.time_line[2].mark, PointMark::kListedImpulse);
  EXPECT_EQ(charts.marked, 3u);

  options.maxhim = 2;  // two are not more than two: no hit-impulse marking
  charts = ChartsForPlayer(index, "Wolf", options);
  EXPECT_EQ(charts.time_line[0].mark, PointMark::kNone);
  // Only the over-limit point stays marked.
  EXPECT_EQ(charts.marked, 1u);
}

TEST(PlayerCharts, Dialect1ShooterAndUnknownPlayer) {
  FakeTable table;
  table.Limits("mp_wpn_abc", "0.10", "0.55");
  const ParsedLog log = MakeLog(
      {"Wolf [mp_wpn_abc] Raven HT 1 HP 0.60 BT 1 HIM 1.00 K_AP 0.10",
       "Raven [mp_wpn_abc] Wolf HT 1 HP 0.60 BT 1 HIM 1.00 K_AP 0.10"},
      1, 3312);
  const ShotIndex index = Index(log, &table);
  // Wolf gets one shot, whose 0.60 is over the 0.55 limit.
  const PlayerCharts wolf = ChartsForPlayer(index, "Wolf", Options());
  ASSERT_EQ(wolf.pairs.size(), 1u);
  EXPECT_EQ(wolf.pairs[0].shots, 1u);
  EXPECT_EQ(wolf.pairs[0].hit_power.over, 1u);
  EXPECT_EQ(wolf.pairs[0].hit_power.bins.limit(), 0.55);
  // A name with no shots gives no pairs.
  EXPECT_TRUE(ChartsForPlayer(index, "Nobody", Options()).pairs.empty());
}

TEST(PlayerCharts, BinShotsAreFoundInTheShotsTable) {
  const ParsedLog log = MakeLog(
      {
          Kill("Wolf", "Raven", "mp_wpn_abc", "0.50", "0.10", "1.00"),
          Kill("A", "Wolf", "mp_wpn_abc", "0.50", "0.10", "1.00"),
          Kill("A", "Fox", "mp_wpn_abc", "0.50", "0.10", "1.00"),
          Kill("A", "Wolf", "mp_wpn_abc", "0.90", "0.10", "1.00"),
          Kill("A", "Wolf", "mp_wpn_abc", "0.50", "0.10", "1.00"),
      },
      3, 3795);
  const ShotIndex index = Index(log, nullptr);
  const PlayerCharts charts = ChartsForPlayer(index, "Wolf", Options());
  ASSERT_EQ(charts.pairs.size(), 1u);
  const Distribution& d = charts.pairs[0].hit_power;
  const std::vector<std::uint32_t>& half = d.lines[d.bins.BinOf(0.5)];
  // The bin of 0.5 lists the log line indices of Wolf's two 0.50 shots.
  EXPECT_EQ(half, (std::vector<std::uint32_t>{1, 4}));
  // The table of every shot of Wolf's (as victim too): rows 1 and 3.
  const FragTable all =
      BuildFragTable(log, "Wolf", FragMode::kAll, Options(), nullptr);
  EXPECT_EQ(TableRowsOfLines(all, log.kill_lines, half),
            (std::vector<std::size_t>{1, 3}));
  const FragTable killer =
      BuildFragTable(log, "Wolf", FragMode::kKiller, Options(), nullptr);
  EXPECT_EQ(TableRowsOfLines(killer, log.kill_lines, half),
            (std::vector<std::size_t>{0, 2}));
  // No lines give no rows.
  EXPECT_TRUE(TableRowsOfLines(killer, log.kill_lines, {}).empty());
}

TEST(ShotIndex, StopsWhenAsked) {
  std::vector<std::string> lines(70000,
                                 Kill("A", "Wolf", "w", "0.5", "0.10", "1.0"));
  const ParsedLog log = MakeLog(lines, 3, 3795);
  std::stop_source stop;
  // With the stop requested before the build, BuildShotIndex returns no index. Without a token,
  // the same log indexes all 70000 shots under Wolf.
  stop.request_stop();
  EXPECT_FALSE(
      BuildShotIndex(SnapshotForCharts(log), nullptr, stop.get_token()));
  const std::optional<ShotIndex> done =
      BuildShotIndex(SnapshotForCharts(log), nullptr);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->by_shooter.at("Wolf").size(), 70000u);
}

}  // namespace
}  // namespace vigilog::charts
