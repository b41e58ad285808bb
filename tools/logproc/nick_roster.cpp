// The per-player line lists of a signed log and the proof a copy carries.
#include "nick_roster.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "hex.h"
#include "log/extractors.h"
#include "log/grammar.h"
#include "text/cp1251.h"

namespace logproc {

namespace {

// Every copy keeps the build lines: without them it would open as a log of
// an unknown edition.
constexpr std::string_view kBuildToken = "'xrCore' build";

using Personal = unsigned char[crypto_generichash_blake2b_PERSONALBYTES];
const Personal kListPersonal = {'s', 't', 'a', 'l', 'k', 'e', 'r', '-',
                                'l', 'i', 's', 't', '-', 'v', '1', 0};
const Personal kNickPersonal = {'s', 't', 'a', 'l', 'k', 'e', 'r', '-',
                                'n', 'i', 'c', 'k', '-', 'v', '1', 0};
const Personal kSignedPersonal = {'s', 't', 'a', 'l', 'k', 'e', 'r', '-',
                                  's', 'i', 'g', 'n', '-', 'v', '2', 0};
constexpr unsigned char kProofTag[8] = {'V', 'L', 'G', 'N', 'I', 'C', 'K', 1};

// Nicks and lists far beyond any server log: a proof line that claims more
// is not one of ours.
constexpr std::uint64_t kMaxLeaves = std::uint64_t{1} << 40;

void PutLe64(std::uint64_t v, std::string& out) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::uint64_t GetLe64(const unsigned char* in) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | in[i];
  return v;
}

Hash Blake(std::string_view data, const Personal& personal) {
  Hash out;
  crypto_generichash_blake2b_salt_personal(
      out.data(), out.size(),
      reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
      0, nullptr, personal);
  return out;
}

std::string_view WithoutTerminator(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

bool IsAscii(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

}  // namespace

std::string DecodeLine(std::string_view line, vigilog::LogEncoding encoding) {
  line = WithoutTerminator(line);
  switch (encoding) {
    case vigilog::LogEncoding::kUtf8:
      return std::string(line);
    case vigilog::LogEncoding::kUtf8Bom: {
      // Invalid bytes become U+FFFD exactly as in a whole file after a mark:
      // a line end never falls inside a valid sequence.
      std::string marked = "\xEF\xBB\xBF";
      marked.append(line);
      return vigilog::DecodeLogBytes(marked);
    }
    default:
      // Every encoding other than the two UTF-8 ones is read as Windows-1251.
      return vigilog::Cp1251ToUtf8(line);
  }
}

std::string_view DecodeLine(std::string_view line,
                            vigilog::LogEncoding encoding,
                            std::string& buffer) {
  line = WithoutTerminator(line);
  // Returns a view of `line` itself, with no copy, when the encoding is plain UTF-8 or the line is
  // pure ASCII. Otherwise the decoded text is written into `buffer`, and the returned view lives
  // only as long as `buffer` does.
  if (encoding == vigilog::LogEncoding::kUtf8 || IsAscii(line)) return line;
  buffer = DecodeLine(line, encoding);
  return buffer;
}

void AddLineNicks(std::string_view decoded, NickSet& nicks) {
  // The names the loading pass adds for each line kind, in its order; an
  // extractor that finds nothing gives no name.
  const vigilog::LineClass c = vigilog::ClassifyLine(decoded);
  auto add = [&nicks](std::string_view name) {
    // The lookup by view runs before emplace, so a nick already in the set costs no string copy.
    // Empty names are dropped.
    if (!name.empty() && nicks.find(name) == nicks.end()) nicks.emplace(name);
  };
  if (c.connect) add(vigilog::ExtractConnectNick(decoded));
  if (c.hit_dialect != 0)
    add(vigilog::ExtractKiller(c.hit_line, c.hit_dialect));
  if (c.him_dialect != 0) {
    add(vigilog::ExtractKiller(c.him_line, c.him_dialect));
    add(vigilog::ExtractVictim(c.him_line));
  }
  if (c.dst) {
    add(vigilog::ExtractKiller(c.dst_line, 5));
    add(vigilog::ExtractVictim(c.dst_line));
  }
  if (c.blocked) add(c.line);
  if (c.session) add(vigilog::SessionNick(c.line));
}

void NickGatherer::AddLine(std::string_view line) {
  line = WithoutTerminator(line);
  // With a byte-order mark the encoding is settled, so one set is enough.
  if (bom_) {
    AddLineNicks(DecodeLine(line, vigilog::LogEncoding::kUtf8Bom, decoded_),
                 common_);
    return;
  }
  // An ASCII line reads the same under both encodings, so its nicks go to the shared set.
  if (IsAscii(line)) {
    AddLineNicks(line, common_);
    return;
  }
  non_ascii_ = true;
  // As long as every non-ASCII line so far is valid UTF-8, the line's nicks are gathered under
  // both readings. The first invalid line rules out UTF-8 for good and drops that set.
  if (valid_utf8_ && vigilog::IsValidUtf8(line)) {
    AddLineNicks(line, as_utf8_);
  } else if (valid_utf8_) {
    valid_utf8_ = false;  // the file is Windows-1251 now, whatever follows
    as_utf8_.clear();
  }
  // The Windows-1251 reading is always gathered, because it stays possible until the last line.
  decoded_.clear();
  vigilog::AppendCp1251AsUtf8(line, decoded_);
  AddLineNicks(decoded_, as_cp1251_);
}

vigilog::LogEncoding NickGatherer::Encoding() const {
  if (bom_) return vigilog::LogEncoding::kUtf8Bom;
  // A file with no mark whose every line is ASCII counts as Windows-1251, because `non_ascii_`
  // stays false.
  return valid_utf8_ && non_ascii_ ? vigilog::LogEncoding::kUtf8
                                   : vigilog::LogEncoding::kCp1251;
}

std::vector<std::string> NickGatherer::Nicks() const {
  // Only the set of the reading that survived joins the shared set. For a marked file everything
  // is already in `common_`.
  NickSet all = common_;
  const vigilog::LogEncoding e = Encoding();
  if (e == vigilog::LogEncoding::kUtf8)
    all.insert(as_utf8_.begin(), as_utf8_.end());
  if (e == vigilog::LogEncoding::kCp1251)
    all.insert(as_cp1251_.begin(), as_cp1251_.end());
  std::vector<std::string> sorted(all.begin(), all.end());
  // std::string compares its characters as unsigned bytes, so this is byte order. NickRoster::Find
  // relies on it for its binary search.
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

NickMatcher::NickMatcher(const std::vector<std::string>& nicks) {
  // State 0 is the root. Its edges live in a flat 256-entry table where -1 means no edge; deeper
  // states keep lists of (byte, state) pairs.
  std::fill(std::begin(root_), std::end(root_), -1);
  states_.emplace_back();
  for (std::size_t id = 0; id < nicks.size(); ++id) {
    int s = 0;
    for (const char ch : nicks[id]) {
      const auto c = static_cast<unsigned char>(ch);
      // Nicks that share a prefix share the states of that prefix.
      int next = Edge(s, c);
      if (next < 0) {
        next = static_cast<int>(states_.size());
        states_.emplace_back();
        if (s == 0)
          root_[c] = next;
        else
          states_[static_cast<std::size_t>(s)].next.emplace_back(c, next);
      }
      s = next;
    }
    // An empty nick ends at the root and so gets no output.
    if (s != 0) states_[static_cast<std::size_t>(s)].out = static_cast<int>(id);
  }
  // Failure links breadth first: each state's fail is the longest proper
  // suffix of its text that is also a prefix of some nick.
  std::deque<int> queue;
  // Depth-1 states are seeded first. Their fail link keeps its default of 0, the root.
  for (int c = 0; c < 256; ++c)
    if (root_[c] > 0) queue.push_back(root_[c]);
  while (!queue.empty()) {
    const int s = queue.front();
    queue.pop_front();
    const std::vector<std::pair<unsigned char, int>> children =
        states_[static_cast<std::size_t>(s)].next;
    for (const auto& [c, t] : children) {
      int f = states_[static_cast<std::size_t>(s)].fail;
      int g = Edge(f, c);
      // Walks up the fail chain until some state has an edge on `c` or the root is reached.
      while (g < 0 && f != 0) {
        f = states_[static_cast<std::size_t>(f)].fail;
        g = Edge(f, c);
      }
      State& child = states_[static_cast<std::size_t>(t)];
      // `g` is -1 when even the root has no edge on `c`. The child then fails to the root.
      child.fail = g > 0 ? g : 0;
      const State& fail = states_[static_cast<std::size_t>(child.fail)];
      // `dict` skips fail states without output, so Find visits only states that end a nick.
      child.dict = fail.out >= 0 ? child.fail : fail.dict;
      queue.push_back(t);
    }
  }
}

LineListHasher::LineListHasher() {
  // Each list hash is 32 bytes and keyed by its own personalization, so it cannot collide with a
  // leaf or root hash.
  crypto_generichash_blake2b_init_salt_personal(&state_, nullptr, 0, 32,
                                                nullptr, kListPersonal);
}

void LineListHasher::Add(std::uint64_t index) {
  unsigned char le[8];
  // The index goes in as 8 little-endian bytes. The hash therefore depends on the exact line
  // numbers and on their order.
  for (int i = 0; i < 8; ++i)
    le[i] = static_cast<unsigned char>(index >> (8 * i));
  crypto_generichash_blake2b_update(&state_, le, sizeof le);
  ++count_;
}

Hash LineListHasher::Final() {
  Hash out;
  // Finalizes the BLAKE2b state, so it must be called only once, after the last Add.
  crypto_generichash_blake2b_final(&state_, out.data(), out.size());
  return out;
}

Hash NickLeaf(std::string_view nick, std::uint64_t count, const Hash& list) {
  std::string data;
  // The length prefix fixes where the nick ends and the count begins, so no two (nick, count)
  // pairs produce the same bytes.
  PutLe64(nick.size(), data);
  data.append(nick);
  PutLe64(count, data);
  data.append(reinterpret_cast<const char*>(list.data()), list.size());
  return Blake(data, kNickPersonal);
}

Hash SignedRootOf(const Hash& line_root, const Hash& roster_root) {
  std::string data(reinterpret_cast<const char*>(line_root.data()),
                   line_root.size());
  data.append(reinterpret_cast<const char*>(roster_root.data()),
              roster_root.size());
  return Blake(data, kSignedPersonal);
}

// `matcher_` is built from `nicks_` after the move, because members initialize in declaration
// order and `nicks_` comes first.
NickRoster::NickRoster(std::vector<std::string> nicks)
    : nicks_(std::move(nicks)),
      matcher_(nicks_),
      lists_(nicks_.size()),
      last_line_(nicks_.size(), 0) {}

void NickRoster::Add(int id, std::uint64_t index) {
  // Lines are numbered from 1, so the initial 0 never matches a real line. The matcher and the
  // build-line rule can report one nick several times per line; only the first report counts.
  if (last_line_[Idx(id)] == index) return;  // a nick twice in one line
  last_line_[Idx(id)] = index;
  lists_[Idx(id)].Add(index);
}

bool NickRoster::AddLine(std::uint64_t index, std::string_view decoded,
                         int keep) {
  // A build line goes into every list, and every copy keeps it.
  if (decoded.find(kBuildToken) != std::string_view::npos) {
    for (std::size_t id = 0; id < nicks_.size(); ++id)
      Add(static_cast<int>(id), index);
    return true;
  }
  bool kept = false;
  matcher_.Find(decoded, [&](int id) {
    Add(id, index);
    // `keep` of -1 matches no id, so such a call returns true only for build lines.
    kept = kept || id == keep;
  });
  return kept;
}

// This finalizes every list hasher, so it may be called only once, after the last line. Leaf i is
// nick i in sorted order, and the stored leaves serve ProofOf.
Hash NickRoster::Root() {
  leaves_.clear();
  leaves_.reserve(nicks_.size());
  TreeBuilder tree;
  for (std::size_t id = 0; id < nicks_.size(); ++id) {
    leaves_.push_back(
        NickLeaf(nicks_[id], lists_[id].Count(), lists_[id].Final()));
    tree.Push(0, leaves_.back());
  }
  return tree.Root();
}

int NickRoster::Find(std::string_view nick) const {
  // The binary search is correct only because `nicks_` is distinct and sorted, as the constructor
  // requires.
  const auto it = std::lower_bound(nicks_.begin(), nicks_.end(), nick);
  if (it == nicks_.end() || *it != nick) return -1;
  return static_cast<int>(it - nicks_.begin());
}

// Reads `leaves_`, so Root() must have run first. The hashes come from before the leaf, then from
// after it, matching the order RosterRootOf reads them in.
std::vector<Hash> NickRoster::ProofOf(int id) const {
  TreeBuilder before(0);
  for (std::size_t i = 0; i < Idx(id); ++i) before.Push(0, leaves_[i]);
  TreeBuilder after(static_cast<std::uint64_t>(id) + 1);
  for (std::size_t i = Idx(id) + 1; i < leaves_.size(); ++i)
    after.Push(0, leaves_[i]);
  std::vector<Hash> blocks;
  for (const TreeBuilder::Block& b : before.Blocks()) blocks.push_back(b.hash);
  for (const TreeBuilder::Block& b : after.Blocks()) blocks.push_back(b.hash);
  return blocks;
}

std::string EncodeNickProofLine(const NickProof& proof) {
  // The layout is the tag, the nick length, the nick, the leaf index and the leaf count (each a
  // 64-bit little-endian number), then the 32-byte blocks. All of it is hex-encoded. For nick "ab"
  // with no blocks that is 34 bytes, which becomes 68 hex digits plus CRLF.
  std::string raw(reinterpret_cast<const char*>(kProofTag), sizeof kProofTag);
  PutLe64(proof.nick.size(), raw);
  raw.append(proof.nick);
  PutLe64(proof.leaf, raw);
  PutLe64(proof.leaf_count, raw);
  for (const Hash& h : proof.blocks)
    raw.append(reinterpret_cast<const char*>(h.data()), h.size());
  std::string out =
      ToHex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  out += "\r\n";
  return out;
}

std::optional<NickProof> DecodeNickProofLine(std::string_view line) {
  // Only a CRLF ending is accepted. A line ending in LF alone is rejected.
  if (!line.ends_with("\r\n")) return std::nullopt;
  std::vector<unsigned char> raw;
  if (!FromHex(line.substr(0, line.size() - 2), raw)) return std::nullopt;
  std::size_t at = 0;
  auto take = [&](std::size_t n) -> const unsigned char* {
    // Written as a subtraction so that a huge `n` cannot overflow `at + n`. It returns null when
    // fewer than `n` bytes remain.
    if (raw.size() - at < n) return nullptr;
    const unsigned char* p = raw.data() + at;
    at += n;
    return p;
  };
  const unsigned char* tag = take(sizeof kProofTag);
  if (!tag || std::memcmp(tag, kProofTag, sizeof kProofTag) != 0)
    return std::nullopt;
  const unsigned char* len = take(8);
  if (!len) return std::nullopt;
  const std::uint64_t nick_size = GetLe64(len);
  // Rejects an absurd length before the cast to size_t.
  if (nick_size > raw.size()) return std::nullopt;
  const unsigned char* nick = take(static_cast<std::size_t>(nick_size));
  const unsigned char* leaf = nick ? take(8) : nullptr;
  const unsigned char* count = leaf ? take(8) : nullptr;
  if (!count) return std::nullopt;
  NickProof proof;
  proof.nick.assign(reinterpret_cast<const char*>(nick),
                    static_cast<std::size_t>(nick_size));
  proof.leaf = GetLe64(leaf);
  proof.leaf_count = GetLe64(count);
  // Requires a non-empty nick, a leaf inside the tree and a bounded leaf count, which keeps the
  // GapHeights calls below small.
  if (proof.nick.empty() || proof.leaf >= proof.leaf_count ||
      proof.leaf_count > kMaxLeaves)
    return std::nullopt;
  const std::size_t blocks =
      GapHeights(0, proof.leaf).size() +
      GapHeights(proof.leaf + 1, proof.leaf_count).size();
  // The remaining bytes must be exactly the expected blocks, so trailing or missing bytes are
  // rejected. This also guarantees that each `take(32)` below succeeds.
  if (raw.size() - at != blocks * 32) return std::nullopt;
  proof.blocks.resize(blocks);
  for (Hash& h : proof.blocks) std::memcpy(h.data(), take(32), 32);
  return proof;
}

Hash RosterRootOf(const NickProof& proof, std::uint64_t count,
                  const Hash& list) {
  // Rebuilds the roster root from the proof's blocks at their heights, with the copy's own leaf
  // pushed in its place. A match with the signed roster root shows the copy's count and list are
  // the signed ones.
  TreeBuilder tree;
  std::size_t next = 0;
  for (const int h : GapHeights(0, proof.leaf))
    tree.Push(h, proof.blocks[next++]);
  tree.Push(0, NickLeaf(proof.nick, count, list));
  for (const int h : GapHeights(proof.leaf + 1, proof.leaf_count))
    tree.Push(h, proof.blocks[next++]);
  return tree.Root();
}

std::string PercentEncode(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Only unreserved bytes pass through unchanged. A space (0x20) becomes "%20", and byte 0xC3
    // becomes "%C3".
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
        (c >= 'a' && c <= 'z') || c == '_' || c == '.' || c == '-' ||
        c == '~') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 15]);
    }
  }
  return out;
}

}  // namespace logproc
