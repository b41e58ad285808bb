// BLAKE2b (libsodium) with a distinct personalisation per node kind, so a
// leaf can never pass for an inner node or a root.
#include "hash_tree.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace logproc {

namespace {

// The three personalisations differ only in the kind name, so equal input bytes hash differently
// as leaf, node and root.
const unsigned char kLeafPersonal[crypto_generichash_blake2b_PERSONALBYTES] = {
    's', 't', 'a', 'l', 'k', 'e', 'r', '-',
    'l', 'e', 'a', 'f', '-', 'v', '1', 0};
const unsigned char kNodePersonal[crypto_generichash_blake2b_PERSONALBYTES] = {
    's', 't', 'a', 'l', 'k', 'e', 'r', '-',
    'n', 'o', 'd', 'e', '-', 'v', '1', 0};
const unsigned char kRootPersonal[crypto_generichash_blake2b_PERSONALBYTES] = {
    's', 't', 'a', 'l', 'k', 'e', 'r', '-',
    'r', 'o', 'o', 't', '-', 'v', '1', 0};

// Unkeyed and unsalted BLAKE2b, with output the 32-byte size of Hash.
Hash Blake(const unsigned char* data, std::size_t size,
           const unsigned char* personal) {
  Hash out;
  crypto_generichash_blake2b_salt_personal(out.data(), out.size(), data, size,
                                           nullptr, 0, nullptr, personal);
  return out;
}

}  // namespace

Hash LeafHash(std::string_view line) {
  return Blake(reinterpret_cast<const unsigned char*>(line.data()), line.size(),
               kLeafPersonal);
}

// The four child hashes are concatenated in order into 128 bytes; `children` must point to four
// Hashes.
Hash NodeHash(const Hash* children) {
  unsigned char buf[4 * 32];
  for (int i = 0; i < 4; ++i) std::memcpy(buf + 32 * i, children[i].data(), 32);
  return Blake(buf, sizeof buf, kNodePersonal);
}

// Hashes the leaf count as 8 little-endian bytes before the top blocks' hashes. e.g. 5 leaves
// leave blocks of heights 1 and 0, so 8 + 64 bytes are hashed; zero leaves hash only 8 zero bytes.
Hash RootHash(std::uint64_t leaf_count, const std::vector<Hash>& blocks) {
  std::vector<unsigned char> buf(8 + 32 * blocks.size());
  for (int i = 0; i < 8; ++i)
    buf[i] = static_cast<unsigned char>(leaf_count >> (8 * i));
  for (std::size_t i = 0; i < blocks.size(); ++i)
    std::memcpy(buf.data() + 8 + 32 * i, blocks[i].data(), 32);
  return Blake(buf.data(), buf.size(), kRootPersonal);
}

// Alignment is not checked here; the caller keeps it.
void TreeBuilder::Push(int height, const Hash& hash) {
  blocks_.push_back({height, position_, hash});
  position_ += BlockSize(height);
  // Four equal neighbours form their parent when the parent is aligned; a
  // run that starts off alignment keeps its small blocks on the left.
  while (blocks_.size() >= 4) {
    const std::size_t n = blocks_.size();
    const int h = blocks_[n - 1].height;
    if (blocks_[n - 2].height != h || blocks_[n - 3].height != h ||
        blocks_[n - 4].height != h)
      break;
    // The first test keeps BlockSize from shifting by 64 bits. e.g. a builder started at 2 with
    // leaves 2..7 keeps [2], [3] and one height-1 block at 4, because 2..5 does not start on a
    // multiple of 4.
    if (kArityBits * (h + 1) >= 64 ||
        blocks_[n - 4].start % BlockSize(h + 1) != 0)
      break;
    const Hash children[4] = {blocks_[n - 4].hash, blocks_[n - 3].hash,
                              blocks_[n - 2].hash, blocks_[n - 1].hash};
    const std::uint64_t start = blocks_[n - 4].start;
    blocks_.resize(n - 4);
    // Merges repeat, so the 16th leaf from 0 folds four height-1 blocks into one of height 2.
    blocks_.push_back({h + 1, start, NodeHash(children)});
  }
}

void TreeBuilder::Reset(std::uint64_t start) {
  start_ = position_ = start;
  blocks_.clear();
}

Hash TreeBuilder::Root() const {
  // Only from 0 does position_ equal the leaf count and do the blocks cover the whole tree.
  if (start_ != 0) throw std::logic_error("root of a partial tree");
  std::vector<Hash> hashes;
  hashes.reserve(blocks_.size());
  for (const Block& b : blocks_) hashes.push_back(b.hash);
  return RootHash(position_, hashes);
}

std::vector<int> GapHeights(std::uint64_t begin, std::uint64_t end) {
  std::vector<int> heights;
  std::uint64_t pos = begin;
  while (pos < end) {
    int h = 0;
    // Climbs while the next larger block starts at pos and fits before end. e.g. [2, 21) gives 0,
    // 0, 1, 1, 1, 1, 0, the blocks a builder started at 2 keeps. An empty or reversed range gives
    // none.
    while (kArityBits * (h + 1) < 64 && pos % BlockSize(h + 1) == 0 &&
           end - pos >= BlockSize(h + 1))
      ++h;
    heights.push_back(h);
    pos += BlockSize(h);
  }
  return heights;
}

}  // namespace logproc
