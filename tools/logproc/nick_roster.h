// Which lines of a signed log belong to which player. The operator's
// signature covers the root of a tree with one leaf per nick (the number of
// its lines and a hash of their line numbers), so a copy for one player can
// show that it keeps all of that player's lines and no others.
//
// The nicks are those the loading pass lists (connect, kill, blocked and
// session lines, read from the text decoded as the loading pass decodes the
// file); a nick's lines are the lines whose decoded text contains it, plus
// the build lines that every copy keeps. The header (leaf 0) is in no list.
#pragma once

#include <sodium.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "hash_tree.h"
#include "log/decode.h"

namespace logproc {

// The line without its terminator, decoded to UTF-8 the way the loading pass
// decodes a file of that encoding.
std::string DecodeLine(std::string_view line, vigilog::LogEncoding encoding);
// The same without a copy where none is needed (ASCII, plain UTF-8): the
// result views `line` or `buffer`.
std::string_view DecodeLine(std::string_view line,
                            vigilog::LogEncoding encoding, std::string& buffer);

// A set of nicks that is looked up by view: most lines repeat nicks already
// seen, and a lookup then makes no copy.
struct NickHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const {
    return std::hash<std::string_view>()(s);
  }
};
using NickSet = std::unordered_set<std::string, NickHash, std::equal_to<>>;

// Pass 1 over a log's lines: its encoding and its nicks. The encoding of a
// file without a byte-order mark is known only at the end (UTF-8 when every
// line is valid UTF-8 and one is not ASCII), so the nicks of non-ASCII lines
// are gathered for both readings until one of them is ruled out.
class NickGatherer {
 public:
  explicit NickGatherer(bool byte_order_mark) : bom_(byte_order_mark) {}
  void AddLine(std::string_view line);  // with or without its terminator
  vigilog::LogEncoding Encoding() const;
  // The distinct nicks in byte order.
  std::vector<std::string> Nicks() const;

 private:
  bool bom_;
  bool valid_utf8_ = true;
  bool non_ascii_ = false;
  NickSet common_, as_utf8_, as_cp1251_;
  std::string decoded_;  // reused for each line
};

// The nicks a loading pass would take from one decoded line.
void AddLineNicks(std::string_view decoded, NickSet& nicks);

// Finds every nick that occurs in a text (Aho-Corasick over the bytes): one
// pass over each line whatever the number of nicks.
class NickMatcher {
 public:
  explicit NickMatcher(const std::vector<std::string>& nicks);
  // Calls `found(id)` for each occurrence of nick `id` (ids are positions
  // in the list given), possibly more than once per nick.
  template <typename Found>
  void Find(std::string_view text, Found&& found) const {
    int s = 0;
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      for (;;) {
        const int next = Edge(s, c);
        if (next >= 0) {
          s = next;
          break;
        }
        if (s == 0) break;
        s = states_[static_cast<std::size_t>(s)].fail;
      }
      for (int o = states_[static_cast<std::size_t>(s)].out >= 0
                       ? s
                       : states_[static_cast<std::size_t>(s)].dict;
           o > 0; o = states_[static_cast<std::size_t>(o)].dict)
        found(states_[static_cast<std::size_t>(o)].out);
    }
  }

 private:
  struct State {
    std::vector<std::pair<unsigned char, int>> next;  // sorted by byte
    int fail = 0;
    int out = -1;  // the nick that ends here
    int dict = 0;  // the nearest state on the fail chain with an output
  };
  int Edge(int s, unsigned char c) const {
    if (s == 0) return root_[c];
    for (const auto& [byte, to] : states_[static_cast<std::size_t>(s)].next)
      if (byte == c) return to;
    return -1;
  }
  std::vector<State> states_;
  int root_[256];
};

// A nick's list of lines, fed in order.
class LineListHasher {
 public:
  LineListHasher();
  void Add(std::uint64_t index);
  std::uint64_t Count() const { return count_; }
  Hash Final();

 private:
  crypto_generichash_blake2b_state state_;
  std::uint64_t count_ = 0;
};

// Pass 2: every line's number goes to the lists of the nicks it contains.
class NickRoster {
 public:
  explicit NickRoster(std::vector<std::string> nicks);  // distinct, sorted
  // Line `index` (1 on), decoded. Returns whether it belongs to nick `keep`
  // (an index into Nicks(); -1 for none).
  bool AddLine(std::uint64_t index, std::string_view decoded, int keep = -1);
  // The root over all nicks, after the last line.
  Hash Root();
  const std::vector<std::string>& Nicks() const { return nicks_; }
  int Find(std::string_view nick) const;  // -1 when not a nick
  std::uint64_t LineCount(int nick) const { return lists_[Idx(nick)].Count(); }
  // The proof of nick `id`: its position among the leaves and the hashes of
  // the subtrees on either side (after Root()).
  std::vector<Hash> ProofOf(int id) const;

 private:
  static std::size_t Idx(int i) { return static_cast<std::size_t>(i); }
  void Add(int id, std::uint64_t index);

  std::vector<std::string> nicks_;
  NickMatcher matcher_;
  std::vector<LineListHasher> lists_;
  std::vector<std::uint64_t> last_line_;
  std::vector<Hash> leaves_;
};

Hash NickLeaf(std::string_view nick, std::uint64_t count, const Hash& list);

// What the operator signs as the root of a log signed with per-player lists:
// the line tree's root and the nick tree's root together. A log signed
// before signs the line tree's root alone.
Hash SignedRootOf(const Hash& line_root, const Hash& roster_root);

// The proof line a copy carries for its player: the nick, its leaf's place
// among `leaf_count` leaves and the hashes of the subtrees around it.
struct NickProof {
  std::string nick;  // UTF-8
  std::uint64_t leaf = 0;
  std::uint64_t leaf_count = 0;
  std::vector<Hash> blocks;  // GapHeights(0, leaf), then (leaf + 1, count)
};
std::string EncodeNickProofLine(const NickProof& proof);
std::optional<NickProof> DecodeNickProofLine(std::string_view line);
// The nick tree's root that a proof and the copy's own list rebuild.
Hash RosterRootOf(const NickProof& proof, std::uint64_t count,
                  const Hash& list);

// A nick for a report line: bytes other than letters, digits and "_.-~"
// as %XX, so that no nick can look like a marker, "Ok!" or a line end.
std::string PercentEncode(std::string_view bytes);

}  // namespace logproc
