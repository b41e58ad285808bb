// The hash tree of the processor: the blocks a copy stores for a left-out run
// are exactly the ones the builder forms, and any mix of leaves and blocks
// gives the root of the whole.
#include "hash_tree.h"

#include <gtest/gtest.h>

namespace logproc {
namespace {

Hash LeafOf(std::uint64_t i) {
  return LeafHash("line " + std::to_string(i) + "\r\n");
}

TEST(GapHeights, MatchTheBlocksTheBuilderForms) {
  for (std::uint64_t a = 0; a < 70; ++a) {
    for (std::uint64_t b = a; b < 90; ++b) {
      TreeBuilder gap(a);
      for (std::uint64_t i = a; i < b; ++i) gap.Push(0, LeafOf(i));
      std::vector<int> formed;
      for (const auto& block : gap.Blocks()) formed.push_back(block.height);
      ASSERT_EQ(formed, GapHeights(a, b)) << a << ".." << b;
    }
  }
  EXPECT_EQ(GapHeights(1, 1 + 3 + 12 + 48),
            (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(GapHeights(0, 1ull << 40), std::vector<int>{20});
}

TEST(TreeBuilder, RootFromKeptLeavesAndGapBlocksEqualsRootOfAllLeaves) {
  for (std::uint64_t n : {1, 2, 4, 5, 16, 17, 63, 64, 65, 100, 257}) {
    TreeBuilder whole;
    for (std::uint64_t i = 0; i < n; ++i) whole.Push(0, LeafOf(i));
    // Keep every seventh line and line 0; the rest become gap blocks.
    TreeBuilder mixed;
    TreeBuilder gap(1);
    mixed.Push(0, LeafOf(0));
    auto flush = [&] {
      for (const auto& block : gap.Blocks())
        mixed.Push(block.height, block.hash);
    };
    for (std::uint64_t i = 1; i < n; ++i) {
      if (i % 7 == 0) {
        flush();
        mixed.Push(0, LeafOf(i));
        gap.Reset(i + 1);
      } else {
        gap.Push(0, LeafOf(i));
      }
    }
    flush();
    ASSERT_EQ(mixed.Position(), n);
    EXPECT_EQ(mixed.Root(), whole.Root()) << n;
  }
}

TEST(TreeBuilder, RootDependsOnOrderAndCount) {
  TreeBuilder ab, ba, abc;
  ab.PushLeaf("a\n");
  ab.PushLeaf("b\n");
  ba.PushLeaf("b\n");
  ba.PushLeaf("a\n");
  abc.PushLeaf("a\n");
  abc.PushLeaf("b\n");
  abc.PushLeaf("");
  EXPECT_NE(ab.Root(), ba.Root());
  EXPECT_NE(ab.Root(), abc.Root());
}

}  // namespace
}  // namespace logproc
