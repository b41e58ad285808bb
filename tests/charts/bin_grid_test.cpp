// Bins with the limit on an edge: the bins above it hold exactly the values
// the table colours (strictly above), whatever the rounding.
#include "charts/bin_grid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shots/shot_rules.h"

namespace vigilog::charts {
namespace {

TEST(BinGrid, LimitLiesOnAnEdgeAndEqualIsNotOver) {
  // Limits whose twentieth is no exact binary fraction.
  for (double limit : {0.65, 0.55, 1.1, 0.3, 37.5, 120.0}) {
    const BinGrid g = BinGrid::Make(limit, limit * 2.5);
    ASSERT_EQ(g.first_over(), 20u);
    EXPECT_EQ(g.Upper(g.first_over() - 1), limit);
    EXPECT_EQ(g.Lower(g.first_over()), limit);
    EXPECT_FALSE(g.over(g.BinOf(limit))) << limit;
    EXPECT_TRUE(g.over(g.BinOf(std::nextafter(limit, 10 * limit)))) << limit;
    EXPECT_FALSE(g.over(g.BinOf(std::nextafter(limit, 0.0)))) << limit;
    // The right-closed edges: a value on an inner edge is in the bin below.
    EXPECT_EQ(g.BinOf(0), 0u);
    EXPECT_EQ(g.BinOf(limit * 2.5), g.count() - 1);
  }
}

TEST(BinGrid, OverBinsAgreeWithTheTableRuleOnAFineSweep) {
  const double limit = 0.65;
  const BinGrid g = BinGrid::Make(limit, 1.9);
  ASSERT_FALSE(g.open_end());
  for (int hundredths = 0; hundredths <= 190; ++hundredths) {
    const double v = hundredths / 100.0;
    const std::size_t bin = g.BinOf(v);
    EXPECT_EQ(g.over(bin), shots::OverLimit(v, limit)) << v;
    EXPECT_LT(bin, g.count());
    EXPECT_GE(v, g.Lower(bin) - 1e-9) << v;
    EXPECT_LE(v, g.Upper(bin) + 1e-9) << v;
  }
}

TEST(BinGrid, BinsAboveTheLimit) {
  struct Case {
    double max_value;
    std::size_t above;
    bool open_end;
  } cases[] = {
      {0.5, 2, false},   // nobody over: still room to show the edge
      {1.0, 2, false},   // exactly at the limit
      {1.3, 6, false},   // 0.3 above in bins of 0.05
      {3.0, 40, false},  // 2.0 above: 40 bins, the most
      {50, 40, true},    // far beyond: the last bin holds the rest
  };
  for (const Case& c : cases) {
    const BinGrid g = BinGrid::Make(1.0, c.max_value);
    EXPECT_EQ(g.count() - g.first_over(), c.above) << c.max_value;
    EXPECT_EQ(g.open_end(), c.open_end) << c.max_value;
    EXPECT_EQ(g.over(g.BinOf(c.max_value)), c.max_value > 1.0) << c.max_value;
    EXPECT_LT(g.BinOf(c.max_value), g.count());
  }
  EXPECT_EQ(BinGrid::Make(1.0, 50).BinOf(49), 59u);
}

TEST(BinGrid, WithoutLimitAndWithALimitAtOrBelowZero) {
  const BinGrid none = BinGrid::Make(std::nullopt, 3);
  EXPECT_EQ(none.count(), 30u);
  EXPECT_FALSE(none.over(none.BinOf(3)));
  EXPECT_EQ(none.BinOf(3), 29u);
  EXPECT_EQ(none.BinOf(-1), 0u);
  const BinGrid empty = BinGrid::Make(std::nullopt, 0);  // no values at all
  EXPECT_EQ(empty.BinOf(0), 0u);

  const BinGrid zero = BinGrid::Make(0.0, 3);
  EXPECT_EQ(zero.first_over(), 1u);
  EXPECT_FALSE(zero.over(zero.BinOf(0)));
  EXPECT_TRUE(zero.over(zero.BinOf(0.01)));
  EXPECT_EQ(zero.BinOf(3), zero.count() - 1);
}

}  // namespace
}  // namespace vigilog::charts
