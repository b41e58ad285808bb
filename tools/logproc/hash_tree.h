// The hash tree over the lines of a signed log. The operator signs its root;
// a copy that keeps some lines proves them with the roots of the subtrees it
// leaves out. Four children per node: one BLAKE2b block per inner node, which
// keeps hashing close to one compression per line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace logproc {

using Hash = std::array<unsigned char, 32>;

inline constexpr int kArityBits = 2;  // four children per node

// Leaves of a block of height h.
constexpr std::uint64_t BlockSize(int height) {
  return std::uint64_t{1} << (kArityBits * height);
}

Hash LeafHash(std::string_view line);  // the line with its terminator
Hash NodeHash(const Hash* children);   // exactly four children
Hash RootHash(std::uint64_t leaf_count, const std::vector<Hash>& blocks);

// Builds the tree from left to right out of leaves and whole aligned blocks.
// Started at 0 it yields the root; started elsewhere it gathers a left-out
// run of lines into its maximal aligned blocks (the proof of a gap).
class TreeBuilder {
 public:
  struct Block {
    int height;
    std::uint64_t start;
    Hash hash;
  };

  explicit TreeBuilder(std::uint64_t start = 0)
      : start_(start), position_(start) {}

  // A block of BlockSize(height) leaves beginning at Position(); it must be
  // aligned to its size, as every block of GapHeights is.
  void Push(int height, const Hash& hash);
  void PushLeaf(std::string_view line) { Push(0, LeafHash(line)); }

  std::uint64_t Start() const { return start_; }
  std::uint64_t Position() const { return position_; }
  const std::vector<Block>& Blocks() const { return blocks_; }
  void Reset(std::uint64_t start);
  Hash Root() const;  // for a builder started at 0

 private:
  std::uint64_t start_;
  std::uint64_t position_;
  std::vector<Block> blocks_;
};

// The heights of the maximal aligned blocks that make up [begin, end), left
// to right: what a copy stores for a run of left-out lines.
std::vector<int> GapHeights(std::uint64_t begin, std::uint64_t end);

}  // namespace logproc
