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
};

// Indexed by Token. Anchors are picked so that the bytes most kill lines are
// made of (lower-case words, digits, "=", ".") seldom start a comparison.
constexpr std::array<TokenDef, kTokenCount> kTokens = {{
    {"'xrCore' build", 'C'},
    {"connected", 'c'},
    {"killed by", 'k'},
    {"killed", 'k'},
    {"HP", 'P'},
    {"K_AP", 'K'},
    {"HIT=", 'I'},
    {"HIM=", 'M'},
    {"HIM", 'M'},
    {"DST=", 'D'},
    {"BT", 'B'},
    {"BT=", 'B'},
    {"meshes\\brkbl", '\\'},
    {"[breakable_object]", 'j'},
    {"mp_lv_rad", 'v'},
    {"level_prefix_mp_actor", 'x'},
    {"physic_destroyable_object", 'j'},
    {"blocked", 'k'},
    {"session id", 's'},
    {"session_id", 's'},
    {"Чат", '\xA7'},
    {"banned by", 'y'},
    {"в голову", '\x83'},
    {"himself", 'h'},
    {"with_eyeshot", 'w'},
    {"от Нож", '\x9D'},
    {"отНож", '\x9D'},
    {"Граната Ф", '\xA4'},
    {"died from bleeding", 'g'},
    {" by anomaly", 'y'},
    {" by radiation", 'y'},
}};

constexpr std::uint8_t kEndOfLine = 0xFF;
constexpr int kMaxPerBucket = 4;

struct Candidate {
  const char* text;
  std::uint8_t len;
  std::uint8_t offset;  // of the anchor inside the token
  std::uint8_t token;
  std::uint32_t head;       // the first (up to) four bytes of the token
  std::uint32_t head_mask;  // which bytes of `head` count
};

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
      Candidate c{def.text.data(),
                  static_cast<std::uint8_t>(def.text.size()),
                  static_cast<std::uint8_t>(def.text.find(def.anchor)),
                  static_cast<std::uint8_t>(t),
                  0,
                  0};
      const std::size_t n = std::min<std::size_t>(def.text.size(), 4);
      std::memcpy(&c.head, def.text.data(), n);
      const unsigned char mask_bytes[4] = {
          0xFF, static_cast<unsigned char>(n > 1 ? 0xFF : 0),
          static_cast<unsigned char>(n > 2 ? 0xFF : 0),
          static_cast<unsigned char>(n > 3 ? 0xFF : 0)};
      std::memcpy(&c.head_mask, mask_bytes,
                  4);  // the same byte order as the loads
      b.candidates[b.count++] = c;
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

bool Excluded(const TokenHits& h, std::size_t from) {
  return h.Has(kExMeshes, from) || h.Has(kExBreakable, from) ||
         h.Has(kExLvRad, from) || h.Has(kExLevelPrefix, from) ||
         h.Has(kExPhysic, from);
}

}  // namespace

namespace {

// Compares the candidates of bucket `b` around the anchor at `p`.
inline void CheckBucket(const Tables& t, std::uint8_t b, const char* p,
                        const char* begin, const char* end, TokenHits& hits) {
  const Bucket& bucket = t.buckets[b];
  for (int i = 0; i < bucket.count; ++i) {
    const Candidate& c = bucket.candidates[i];
    if (static_cast<std::size_t>(p - begin) < c.offset) continue;
    const char* s = p - c.offset;
    const std::size_t room = static_cast<std::size_t>(end - s);
    if (room < c.len) continue;
    std::size_t k;
    if (room >= 4) {
      // Most comparisons fail within the first four bytes: one load decides.
      std::uint32_t w;
      std::memcpy(&w, s, 4);
      if ((w & c.head_mask) != c.head) continue;
      k = 4;
    } else {
      k = 0;
    }
    while (k < c.len && s[k] == c.text[k]) ++k;
    if (k < c.len) continue;
    hits.mask |= std::uint64_t{1} << c.token;
    hits.last[c.token] = static_cast<std::size_t>(s - begin);
  }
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

// The same, thirty-two bytes at a time, where the processor has AVX2 (the
// nibble tables in both halves: vpshufb looks up within each half).
__attribute__((target("avx2"))) const char* ScanAvx2(const Tables& t,
                                                     const char* begin,
                                                     const char* end,
                                                     TokenHits& hits) {
  const __m256i lo_table = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.lo_nibble)));
  const __m256i hi_table = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.hi_nibble)));
  const __m256i low4 = _mm256_set1_epi8(0x0F);
  const char* p = begin;
  while (end - p >= 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i lo = _mm256_shuffle_epi8(lo_table, _mm256_and_si256(v, low4));
    const __m256i hi = _mm256_shuffle_epi8(
        hi_table, _mm256_and_si256(_mm256_srli_epi16(v, 4), low4));
    const __m256i none =
        _mm256_cmpeq_epi8(_mm256_and_si256(lo, hi), _mm256_setzero_si256());
    unsigned mask = ~static_cast<unsigned>(_mm256_movemask_epi8(none));
    while (mask != 0) {
      const char* q = p + __builtin_ctz(mask);
      mask &= mask - 1;
      const std::uint8_t b = t.bucket_of[static_cast<unsigned char>(*q)];
      if (b == 0) continue;
      if (b == kEndOfLine) return q;
      CheckBucket(t, b, q, begin, end, hits);
    }
    p += 32;
  }
  return ScanFrom(t, p, begin, end, hits);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

const char* ScanLine(const char* begin, const char* end, TokenHits& hits) {
  const Tables& t = GetTables();
  hits.mask = 0;
#if VIGILOG_SCAN_SSSE3
  if (HasAvx2()) return ScanAvx2(t, begin, end, hits);
  if (HasSsse3()) return ScanSsse3(t, begin, end, hits);
#endif
  return ScanFrom(t, begin, begin, end, hits);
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
      return HasAvx2() ? ScanAvx2(t, begin, end, hits) : nullptr;
#else
    default:
      return nullptr;
#endif
  }
  return nullptr;
}

LineClass Decide(std::string_view line, const TokenHits& h) {
  LineClass out;
  std::size_t cut = 0;  // bytes of console markers removed so far
  out.build = h.Has(kXrCore);
  out.connect = h.Has(kConnected);
  if (!h.Has(kKilledBy) && h.Has(kHp) && h.Has(kKAp) && !Excluded(h, 0)) {
    out.hit_dialect = h.Has(kHim) && h.Has(kBt) ? 1 : 2;
    out.hit_line = StripConsoleMarkers(line, /*hit_line=*/true);
    cut = line.size() - out.hit_line.size();
  }
  if (h.Has(kKilledBy, cut) && h.Has(kHitEq, cut) && h.Has(kHimEq, cut) &&
      !Excluded(h, cut)) {
    out.him_dialect = h.Has(kBtEq, cut) ? 3 : 4;
    out.him_line = StripConsoleMarkers(line.substr(cut), /*hit_line=*/false);
    cut = line.size() - out.him_line.size();
  }
  if (h.Has(kKilledBy, cut) && h.Has(kHitEq, cut) && h.Has(kDstEq, cut) &&
      !Excluded(h, cut)) {
    out.dst = true;
    out.dst_line = StripConsoleMarkers(line.substr(cut), /*hit_line=*/false);
    cut = line.size() - out.dst_line.size();
  }
  out.line = line.substr(cut);
  out.blocked = h.Has(kBlocked, cut);
  out.session = h.Has(kSessionId, cut) || h.Has(kSessionUnderscoreId, cut);
  out.chat = h.Has(kChat, cut);
  out.banned = h.Has(kBannedBy, cut);
  out.special =
      (h.Has(kKilled, cut) &&
       (h.Has(kHead, cut) || h.Has(kHimself, cut) || h.Has(kEyeshot, cut) ||
        h.Has(kKnife, cut) || h.Has(kGrenade, cut))) ||
      h.Has(kBleeding, cut) || h.Has(kAnomaly, cut) || h.Has(kRadiation, cut) ||
      h.Has(kKnifeNoBlank, cut);
  return out;
}

}  // namespace vigilog::detail
