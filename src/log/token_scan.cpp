#include "log/token_scan.h"

#include <algorithm>
#include <array>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
#define VIGILOG_SCAN_SSSE3 1
#include <immintrin.h>
#else
#define VIGILOG_SCAN_SSSE3 0
#endif

namespace vigilog::detail {
namespace {

struct TokenDef {
  std::string_view text;
  char anchor;  // a byte of the token that is rare in kill lines
  // Where the two bytes that the 32-byte scan looks for start inside the
  // token, and which of its sixteen groups the pair belongs to. Pairs of a
  // group share the group's bit in the nibble tables, so a group holds pairs
  // whose mixtures are rare too (mostly pairs with the same first byte, or
  // the same second byte).
  std::uint8_t pair_at;
  std::uint8_t group;
};

// Indexed by Token. Anchors are picked so that the bytes most kill lines are
// made of (lower-case words, digits, "=", ".") seldom start a comparison;
// pairs so that a kill line starts a comparison only where a token is.
constexpr std::array<TokenDef, kTokenCount> kTokens = {{
    {"'xrCore' build", 'C', 0, 4},           // 'x
    {"connected", 'c', 2, 7},                // nn
    {"killed by", 'k', 0, 1},                // ki
    {"killed", 'k', 0, 1},                   // ki
    {"HP", 'P', 0, 0},                       // HP
    {"K_AP", 'K', 0, 6},                     // K_
    {"HIT=", 'I', 0, 0},                     // HI
    {"HIM=", 'M', 0, 0},                     // HI
    {"HIM", 'M', 0, 0},                      // HI
    {"DST=", 'D', 0, 2},                     // DS
    {"BT", 'B', 0, 2},                       // BT
    {"BT=", 'B', 0, 2},                      // BT
    {"meshes\\brkbl", '\\', 6, 4},          // \b
    {"[breakable_object]", 'j', 0, 4},       // [b
    {"mp_lv_rad", 'v', 3, 5},                // lv
    {"level_prefix_mp_actor", 'x', 11, 6},   // x_
    {"physic_destroyable_object", 'j', 5, 6},// c_
    {"blocked", 'k', 2, 8},                  // oc
    {"session id", 's', 2, 9},               // ss
    {"session_id", 's', 2, 9},               // ss
    {"Чат", '\xA7', 0, 3},                  // Ч
    {"banned by", 'y', 2, 7},                // nn
    {"в голову", '\x83', 13, 3},            // у
    {"himself", 'h', 5, 5},                  // lf
    {"with_eyeshot", 'w', 3, 6},             // h_
    {"от Нож", '\x9D', 5, 12},               // Н
    {"отНож", '\x9D', 4, 12},                // Н
    {"Граната Ф", '\xA4', 15, 12},           // Ф
    {"died from bleeding", 'g', 12, 10},     // ee
    {" by anomaly", 'y', 9, 5},              // ly
    {" by radiation", 'y', 7, 11},           // ia
}};

constexpr std::uint8_t kEndOfLine = 0xFF;
constexpr int kMaxPerBucket = 4;

// A token as the scans compare it, found by one of its bytes (an anchor, or
// the first of a pair) at `offset` inside it.
struct Candidate {
  const char* text;
  std::uint8_t len;
  std::uint8_t offset;
  std::uint8_t token;
  std::uint32_t head;       // the first (up to) four bytes of the token
  std::uint32_t head_mask;  // which bytes of `head` count
  std::uint64_t next;       // its bytes 4 to 11, as far as it has them
  std::uint64_t next_mask;  // which bytes of `next` count
  // The 32-byte scan's lists only. Tokens that a hit of this one also is, at
  // the same place (those that it starts with); and whether a hit ends the
  // list: every candidate after it either is one of those or cannot match
  // where this one does.
  std::uint64_t implied = 0;
  bool last_on_hit = false;
};

Candidate CandidateOf(int token, std::size_t offset) {
  const TokenDef& def = kTokens[token];
  Candidate c{def.text.data(),
              static_cast<std::uint8_t>(def.text.size()),
              static_cast<std::uint8_t>(offset),
              static_cast<std::uint8_t>(token),
              0,
              0,
              0,
              0,
              0,
              false};
  // Masks in the same byte order as the loads that they are applied to.
  unsigned char bytes[12] = {};
  unsigned char mask[12] = {};
  for (std::size_t i = 0; i < std::min<std::size_t>(def.text.size(), 12); ++i) {
    bytes[i] = static_cast<unsigned char>(def.text[i]);
    mask[i] = 0xFF;
  }
  std::memcpy(&c.head, bytes, 4);
  std::memcpy(&c.head_mask, mask, 4);
  std::memcpy(&c.next, bytes + 4, 8);
  std::memcpy(&c.next_mask, mask + 4, 8);
  return c;
}

struct Bucket {
  int count = 0;
  Candidate candidates[kMaxPerBucket];
};

struct Tables {
  std::uint8_t bucket_of[256] = {};  // 0: no token has this anchor
  Bucket buckets[32];
  int bucket_count = 1;
  // Nibble classes of the bytes above: a byte may be one of them when
  // lo_nibble[low] & hi_nibble[high] is not 0 (a pre-filter: false hits are
  // possible, misses are not).
  std::uint8_t lo_nibble[16] = {};
  std::uint8_t hi_nibble[16] = {};

  Tables() {
    bucket_of[static_cast<unsigned char>('\n')] = kEndOfLine;
    bucket_of[static_cast<unsigned char>('\r')] = kEndOfLine;
    for (int t = 0; t < kTokenCount; ++t) {
      const TokenDef& def = kTokens[t];
      const auto a = static_cast<unsigned char>(def.anchor);
      if (bucket_of[a] == 0)
        bucket_of[a] = static_cast<std::uint8_t>(bucket_count++);
      Bucket& b = buckets[bucket_of[a]];
      b.candidates[b.count++] = CandidateOf(t, def.text.find(def.anchor));
    }
    // One class bit per high nibble in use; eight bits, so the ninth and
    // later high nibbles share the last bit.
    int next_bit = 0;
    for (int hi = 0; hi < 16; ++hi) {
      bool used = false;
      for (int lo = 0; lo < 16; ++lo)
        used = used || bucket_of[hi * 16 + lo] != 0;
      if (!used) continue;
      const std::uint8_t bit =
          static_cast<std::uint8_t>(1u << std::min(next_bit++, 7));
      hi_nibble[hi] |= bit;
      for (int lo = 0; lo < 16; ++lo) {
        if (bucket_of[hi * 16 + lo] != 0) lo_nibble[lo] |= bit;
      }
    }
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

// The tables of the 32-byte scan. It looks for pairs of bytes instead of
// single anchors: in a kill line nearly every lower-case anchor occurs in
// names or in "srv", "by", "wpn", and each started a comparison that failed;
// a pair occurs nearly only where its token is. Sixteen groups, eight in each
// of two sets of nibble tables: a pair (x, y) may start at a byte when, in
// one set, first_lo[x & 15] & first_hi[x >> 4] & second_lo[y & 15] &
// second_hi[y >> 4] has a bit (false hits are possible, misses are not).
constexpr int kGroups = 16;
constexpr int kMaxPerPair = 4;

struct PairTables {
  // [set][nibble], twice over: vpshufb looks up within each 16-byte half of
  // a register, so each row is loaded as it stands.
  alignas(32) std::uint8_t first_lo[2][32] = {};
  alignas(32) std::uint8_t first_hi[2][32] = {};
  alignas(32) std::uint8_t second_lo[2][32] = {};
  alignas(32) std::uint8_t second_hi[2][32] = {};
  // The tokens of each pair of bytes, by list (list 0: no token, where the
  // nibbles matched by chance).
  std::uint8_t list_of[1 << 16] = {};
  int list_count = 1;
  int count[kTokenCount + 1] = {};
  Candidate candidates[kTokenCount + 1][kMaxPerPair];  // offset: of the pair

  PairTables() {
    for (int t = 0; t < kTokenCount; ++t) {
      const TokenDef& def = kTokens[t];
      const auto x = static_cast<unsigned char>(def.text[def.pair_at]);
      const auto y = static_cast<unsigned char>(def.text[def.pair_at + 1]);
      const int set = def.group / 8;
      const auto bit = static_cast<std::uint8_t>(1u << (def.group % 8));
      for (int half : {0, 16}) {
        first_lo[set][half + (x & 15)] |= bit;
        first_hi[set][half + (x >> 4)] |= bit;
        second_lo[set][half + (y & 15)] |= bit;
        second_hi[set][half + (y >> 4)] |= bit;
      }
      std::uint8_t& list = list_of[PairKey(x, y)];
      if (list == 0) list = static_cast<std::uint8_t>(list_count++);
      candidates[list][count[list]++] = CandidateOf(t, def.pair_at);
    }
    for (int list = 1; list < list_count; ++list) ChainList(list);
  }

  // Where the tokens of a list all start at the same place relative to the
  // pair, they are compared longest first. A hit then settles the rest: a
  // shorter token either is the start of the one that matched, and matches
  // too, or differs from it somewhere, and cannot.
  void ChainList(int list) {
    Candidate* const first = candidates[list];
    Candidate* const last = first + count[list];
    if (std::any_of(first, last, [&](const Candidate& c) {
          return c.offset != first->offset;
        }))
      return;
    std::stable_sort(first, last, [](const Candidate& a, const Candidate& b) {
      return a.len > b.len;
    });
    for (Candidate* c = first; c != last; ++c) {
      c->last_on_hit = true;
      const std::string_view text(c->text, c->len);
      for (const Candidate* d = c + 1; d != last; ++d) {
        if (text.substr(0, d->len) == std::string_view(d->text, d->len))
          c->implied |= std::uint64_t{1} << d->token;
      }
    }
  }

  // The key of the two bytes at `p`, as list_of is indexed.
  static std::uint16_t PairKey(unsigned char x, unsigned char y) {
    return static_cast<std::uint16_t>(x | (y << 8));
  }
  static std::uint16_t PairKeyAt(const char* p) {
    std::uint16_t k;
    std::memcpy(&k, p, 2);  // little-endian: x, then y
    return k;
  }
};

// Every pair lies inside its token, and every list has room for its tokens.
constexpr bool PairsFit() {
  for (const TokenDef& def : kTokens) {
    if (def.pair_at + 1u >= def.text.size() || def.group >= kGroups) return false;
    int same_pair = 0;
    for (const TokenDef& other : kTokens)
      same_pair += other.text.substr(other.pair_at, 2) ==
                   def.text.substr(def.pair_at, 2);
    if (same_pair > kMaxPerPair) return false;
    for (std::size_t i = def.pair_at; i < def.pair_at + 2u; ++i)
      if (def.text[i] == '\n' || def.text[i] == '\r') return false;
  }
  return true;
}
static_assert(PairsFit());

const PairTables& GetPairTables() {
  static const PairTables tables;
  return tables;
}

}  // namespace

namespace {

// Compares candidate `c`, whose found byte is at `p`, and notes a hit (and
// the hits it implies); true on a hit.
inline bool Compare(const Candidate& c, const char* p, const char* begin,
                    const char* end, TokenHits& hits) {
  if (static_cast<std::size_t>(p - begin) < c.offset) return false;
  const char* s = p - c.offset;
  const std::size_t room = static_cast<std::size_t>(end - s);
  if (room < c.len) return false;
  std::size_t k = 0;
  if (room >= 4) {
    // Most comparisons fail within the first four bytes: one load decides.
    std::uint32_t w;
    std::memcpy(&w, s, 4);
    if ((w & c.head_mask) != c.head) return false;
    k = 4;
    // Most tokens that pass end within the next eight.
    if (c.len > 4 && room >= 12) {
      std::uint64_t x;
      std::memcpy(&x, s + 4, 8);
      if ((x & c.next_mask) != c.next) return false;
      k = 12;
    }
  }
  while (k < c.len && s[k] == c.text[k]) ++k;
  if (k < c.len) return false;
  const auto at = static_cast<std::size_t>(s - begin);
  hits.mask |= (std::uint64_t{1} << c.token) | c.implied;
  hits.last[c.token] = at;
  for (std::uint64_t m = c.implied; m != 0; m &= m - 1)
    hits.last[__builtin_ctzll(m)] = at;
  return true;
}

// Compares the candidates of bucket `b` around the anchor at `p`.
inline void CheckBucket(const Tables& t, std::uint8_t b, const char* p,
                        const char* begin, const char* end, TokenHits& hits) {
  const Bucket& bucket = t.buckets[b];
  for (int i = 0; i < bucket.count; ++i)
    Compare(bucket.candidates[i], p, begin, end, hits);
}

const char* ScanFrom(const Tables& t, const char* p, const char* begin,
                     const char* end, TokenHits& hits) {
  for (; p < end; ++p) {
    const std::uint8_t b = t.bucket_of[static_cast<unsigned char>(*p)];
    if (b == 0) continue;
    if (b == kEndOfLine) return p;
    CheckBucket(t, b, p, begin, end, hits);
  }
  return end;
}

#if VIGILOG_SCAN_SSSE3
// Sixteen bytes at a time: two nibble lookups (pshufb) tell which bytes may
// be anchors or line ends; only those go through the exact table. Most bytes
// of a log are neither, so this skips them about ten times faster.
__attribute__((target("ssse3"))) const char* ScanSsse3(const Tables& t,
                                                       const char* begin,
                                                       const char* end,
                                                       TokenHits& hits) {
  const __m128i lo_table =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.lo_nibble));
  const __m128i hi_table =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.hi_nibble));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const char* p = begin;
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = _mm_shuffle_epi8(lo_table, _mm_and_si128(v, low4));
    const __m128i hi =
        _mm_shuffle_epi8(hi_table, _mm_and_si128(_mm_srli_epi16(v, 4), low4));
    const __m128i none =
        _mm_cmpeq_epi8(_mm_and_si128(lo, hi), _mm_setzero_si128());
    unsigned mask = ~static_cast<unsigned>(_mm_movemask_epi8(none)) & 0xFFFFu;
    while (mask != 0) {
      const char* q = p + __builtin_ctz(mask);
      mask &= mask - 1;
      const std::uint8_t b = t.bucket_of[static_cast<unsigned char>(*q)];
      if (b == 0) continue;  // a byte that only shares nibbles with an anchor
      if (b == kEndOfLine) return q;
      CheckBucket(t, b, q, begin, end, hits);
    }
    p += 16;
  }
  return ScanFrom(t, p, begin, end, hits);
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

__attribute__((target("avx2"))) inline __m256i Row(const std::uint8_t* bytes) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// One step of the 32-byte scan: the 33 bytes at `window` stand for the 32
// positions from `p` on. Compares the tokens whose pair may start at one of
// them, up to the first CR or LF, and returns that line end's index in the
// step, or 32 when there is none.
__attribute__((target("avx2"))) inline int PairStep(
    const PairTables& pt, const char* window, const char* p,
    const char* begin, const char* end, TokenHits& hits) {
  const __m256i low4 = _mm256_set1_epi8(0x0F);
  const __m256i v =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window));
  const __m256i w =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 1));
  const __m256i vlo = _mm256_and_si256(v, low4);
  const __m256i vhi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low4);
  const __m256i wlo = _mm256_and_si256(w, low4);
  const __m256i whi = _mm256_and_si256(_mm256_srli_epi16(w, 4), low4);
  __m256i g[2];
  for (int set = 0; set < 2; ++set) {
    g[set] = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(Row(pt.first_lo[set]), vlo),
                         _mm256_shuffle_epi8(Row(pt.first_hi[set]), vhi)),
        _mm256_and_si256(_mm256_shuffle_epi8(Row(pt.second_lo[set]), wlo),
                         _mm256_shuffle_epi8(Row(pt.second_hi[set]), whi)));
  }
  const unsigned line_end = static_cast<unsigned>(_mm256_movemask_epi8(
      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')),
                      _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')))));
  unsigned mask = ~static_cast<unsigned>(_mm256_movemask_epi8(
      _mm256_cmpeq_epi8(_mm256_or_si256(g[0], g[1]), _mm256_setzero_si256())));
  // Only what lies before the line's end belongs to this line.
  if (line_end != 0) mask &= (line_end & (0u - line_end)) - 1u;
  // The nibbles only say that a pair may start at a byte; the two bytes
  // themselves (both inside the window) pick the tokens to compare.
  while (mask != 0) {
    const int i = __builtin_ctz(mask);
    mask &= mask - 1;
    const int list = pt.list_of[PairTables::PairKeyAt(window + i)];
    for (int k = 0; k < pt.count[list]; ++k) {
      const Candidate& c = pt.candidates[list][k];
      if (Compare(c, p + i, begin, end, hits) && c.last_on_hit) break;
    }
  }
  return line_end != 0 ? __builtin_ctz(line_end) : 32;
}

// The last 1 to 32 bytes of a range, where a 33-byte window no longer fits,
// scanned from a copy padded with line ends. A function of its own: the copy
// would make every call of ScanAvx2 set up a stack frame for it.
__attribute__((target("avx2"), noinline)) const char* ScanAvx2Last(
    const PairTables& pt, const char* p, const char* begin, const char* end,
    TokenHits& hits) {
  alignas(32) char window[64];
  const auto rest = static_cast<std::size_t>(end - p);  // 1 to 32
  std::memcpy(window, p, rest);
  std::memset(window + rest, '\n', sizeof window - rest);
  const int at = PairStep(pt, window, p, begin, end, hits);
  return p + std::min<std::size_t>(static_cast<std::size_t>(at), rest);
}

// Thirty-two bytes at a time, where the processor has AVX2: pairs of bytes
// through the nibble tables, and CR and LF by comparison.
__attribute__((target("avx2"))) const char* ScanAvx2(const char* begin,
                                                     const char* end,
                                                     TokenHits& hits) {
  const PairTables& pt = GetPairTables();
  hits.mask = 0;
  const char* p = begin;
  for (; end - p >= 33; p += 32) {
    const int at = PairStep(pt, p, p, begin, end, hits);
    if (at < 32) return p + at;
  }
  if (p == end) return end;
  return ScanAvx2Last(pt, p, begin, end, hits);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

namespace {

const char* ScanBytes(const char* begin, const char* end, TokenHits& hits) {
  hits.mask = 0;
  return ScanFrom(GetTables(), begin, begin, end, hits);
}

#if VIGILOG_SCAN_SSSE3
const char* Scan16(const char* begin, const char* end, TokenHits& hits) {
  hits.mask = 0;
  return ScanSsse3(GetTables(), begin, end, hits);
}
#endif

}  // namespace

LineScanner PickLineScanner() {
#if VIGILOG_SCAN_SSSE3
  if (HasAvx2()) return ScanAvx2;
  if (HasSsse3()) return Scan16;
#endif
  return ScanBytes;
}

const char* ScanLine(const char* begin, const char* end, TokenHits& hits) {
  static const LineScanner scan = PickLineScanner();
  return scan(begin, end, hits);
}

const char* ScanLineWith(ScanWidth width, const char* begin, const char* end,
                         TokenHits& hits) {
  const Tables& t = GetTables();
  hits.mask = 0;
  switch (width) {
    case ScanWidth::kByte:
      return ScanFrom(t, begin, begin, end, hits);
#if VIGILOG_SCAN_SSSE3
    case ScanWidth::k16:
      return HasSsse3() ? ScanSsse3(t, begin, end, hits) : nullptr;
    case ScanWidth::k32:
      return HasAvx2() ? ScanAvx2(begin, end, hits) : nullptr;
#else
    default:
      return nullptr;
#endif
  }
  return nullptr;
}

}  // namespace vigilog::detail
