#include "log/decode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "platform/memory_advice.h"
#include "text/cp1251.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
#define VIGILOG_COUNT_AVX2 1
#include <immintrin.h>
#else
#define VIGILOG_COUNT_AVX2 0
#endif

namespace vigilog {
namespace {

// Plain UTF-8 is read straight into its place, 4 MiB at a time, and a big
// file splits in two on such a boundary. Where the bytes are looked at as
// soon as they are read (the count, the Windows-1251 decoding), the file is
// read 256 KiB at a time, so that the block is still in the processor's
// cache when it is looked at.
constexpr std::size_t kBlock = std::size_t{4} << 20;
constexpr std::size_t kReadBlock = std::size_t{256} << 10;

// How many bytes from `p` on (at most n) are plain ASCII: logs are mostly
// ASCII, with a Cyrillic nick here and there, so runs are long.
inline std::size_t AsciiRun(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const int high = _mm_movemask_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (high != 0) return i + static_cast<std::size_t>(__builtin_ctz(high));
  }
#endif
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if ((w & 0x8080808080808080ull) != 0) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// How many bytes from `p` on (at most n), taken sixteen at a time, are ASCII
// and whole two-byte UTF-8 characters (U+0080..U+07FF, Cyrillic among them),
// ending between two characters; `p` must start a character. `non_ascii` is
// set when the run holds a byte above ASCII. Longer sequences and broken ones
// end the run; the byte-wise validator takes them.
inline std::size_t TwoByteRun(const unsigned char* p, std::size_t n,
                              bool& non_ascii) {
  std::size_t i = 0;
#if defined(__SSE2__)
  unsigned carry = 0;  // the byte before p + i opens a two-byte character
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (high == 0) {
      if (carry != 0) break;
      continue;
    }
    // As signed bytes: continuations 0x80..0xBF are -128..-65, the leads
    // 0xC2..0xDF of two-byte characters -62..-33.
    const auto cont = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))));
    const auto lead = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)),
                      _mm_cmplt_epi8(v, _mm_set1_epi8(-32)))));
    if ((cont | lead) != high) break;  // 0xC0, 0xC1 or 0xE0 and up
    // Each continuation right after a lead, and each lead followed by one.
    if (cont != (((lead << 1) | carry) & 0xFFFFu)) break;
    carry = lead >> 15;
    non_ascii = true;
  }
  // A lead at the end of the run whose continuation was not looked at is
  // left to the byte-wise validator.
  if (carry != 0) --i;
#else
  (void)p, (void)n, (void)non_ascii;
#endif
  return i;
}

std::size_t MarkLength(LogEncoding e) {
  switch (e) {
    case LogEncoding::kUtf8Bom:
      return 3;
    case LogEncoding::kUtf16Le:
    case LogEncoding::kUtf16Be:
      return 2;
    default:
      return 0;
  }
}

// A byte-wise UTF-8 validator, so that a sequence may straddle two blocks.
class Utf8Validator {
 public:
  bool ok() const { return ok_; }
  bool non_ascii() const { return non_ascii_; }
  void Feed(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (ok_ && i < n) {
      if (need_ == 0) {
        // Cyrillic text is ASCII and two-byte characters: those are taken
        // whole, sixteen bytes and then two at a time, without the state
        // machine.
        i += TwoByteRun(p + i, n - i, non_ascii_);
        i += AsciiRun(p + i, n - i);
        const std::size_t from = i;
        while (i + 1 < n && p[i] >= 0xC2 && p[i] <= 0xDF &&
               (p[i + 1] & 0xC0) == 0x80)
          i += 2;
        if (i != from) non_ascii_ = true;
        if (i >= n) break;
        if (p[i] < 0x80) continue;
      }
      Step(p[i++]);
    }
  }
  bool Finish() {
    if (need_ != 0) ok_ = false;
    return ok_;
  }

 private:
  void Step(unsigned char c) {
    if (need_ == 0) {
      if (c < 0x80) return;
      non_ascii_ = true;
      lo_ = 0x80, hi_ = 0xBF;
      if (c >= 0xC2 && c <= 0xDF)
        need_ = 1;
      else if (c == 0xE0)
        need_ = 2, lo_ = 0xA0;
      else if (c >= 0xE1 && c <= 0xEF)
        need_ = 2, hi_ = c == 0xED ? 0x9F : 0xBF;
      else if (c == 0xF0)
        need_ = 3, lo_ = 0x90;
      else if (c >= 0xF1 && c <= 0xF3)
        need_ = 3;
      else if (c == 0xF4)
        need_ = 3, hi_ = 0x8F;
      else
        ok_ = false;
      return;
    }
    if (c < lo_ || c > hi_) {
      ok_ = false;
      return;
    }
    --need_;
    lo_ = 0x80, hi_ = 0xBF;
  }
  bool ok_ = true;
  bool non_ascii_ = false;
  int need_ = 0;
  unsigned char lo_ = 0x80, hi_ = 0xBF;
};

// UTF-8 form of each Windows-1251 byte: length in the low byte, then up to
// three bytes, so that a character is one 4-byte store.
struct Cp1251Table {
  std::uint32_t code[256];
  Cp1251Table() {
    for (int b = 0; b < 256; ++b) {
      const std::string u = Cp1251ToUtf8(std::string(1, static_cast<char>(b)));
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < u.size(); ++i)
        v |= std::uint32_t{static_cast<unsigned char>(u[i])} << (8 * i);
      code[b] = v | (std::uint32_t{static_cast<std::uint8_t>(u.size())} << 24);
    }
  }
};

const Cp1251Table& Cp1251Codes() {
  static const Cp1251Table table;
  return table;
}

// Bytes of Windows-1251 whose character takes three bytes in UTF-8 (all
// other high bytes take two).
bool Cp1251TakesThree(unsigned char c) {
  return (Cp1251Codes().code[c] >> 24) == 3;
}

// The same for the bytes 0x80..0xBF, the only ones that can take three: bit
// (c & 0x3F) is set when byte c does. Counting tests one bit a byte.
std::uint64_t Cp1251ThreeBits() {
  static const std::uint64_t bits = [] {
    std::uint64_t b = 0;
    for (unsigned c = 0x80; c < 0xC0; ++c)
      if (Cp1251TakesThree(static_cast<unsigned char>(c))) b |= std::uint64_t{1} << (c & 0x3F);
    return b;
  }();
  return bits;
}

// Decodes the Windows-1251 bytes [i, to) of `in` into [out, out_end) one
// character or ASCII run at a time; returns where it stopped: `to`, or
// earlier when the room runs out.
std::size_t DecodeCp1251Bytes(const unsigned char* in, std::size_t i,
                              std::size_t to, char*& out, char* out_end) {
  const Cp1251Table& t = Cp1251Codes();
  while (i < to) {
    if (in[i] < 0x80) {
      const std::size_t run = std::min(AsciiRun(in + i, to - i),
                                       static_cast<std::size_t>(out_end - out));
      if (run == 0) break;  // no room left
      std::memcpy(out, in + i, run);
      out += run;
      i += run;
      continue;
    }
    const std::uint32_t c = t.code[in[i]];
    const std::size_t len = c >> 24;
    if (static_cast<std::size_t>(out_end - out) < len) break;
    if (out_end - out >= 4) {
      std::memcpy(out, &c, 4);  // little-endian: the bytes come first
    } else {
      for (std::size_t k = 0; k < len; ++k)
        out[k] = static_cast<char>(c >> (8 * k));
    }
    out += len;
    ++i;
  }
  return i;
}

#if VIGILOG_COUNT_AVX2
// The AVX2 forms of the count and the decoding need POPCNT too.
bool HasAvx2() {
  static const bool has =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return has;
}

// Shuffles that widen eight bytes, each paired with a second byte, into
// UTF-8: entry m takes the pair of byte j whole where bit j of m is set (a
// letter), and its first byte alone where it is not (ASCII).
struct WidenTable {
  alignas(16) std::uint8_t order[256][16];
  WidenTable() {
    for (int m = 0; m < 256; ++m) {
      int k = 0;
      for (int j = 0; j < 8; ++j) {
        order[m][k++] = static_cast<std::uint8_t>(2 * j);
        if ((m >> j) & 1) order[m][k++] = static_cast<std::uint8_t>(2 * j + 1);
      }
      while (k < 16) order[m][k++] = 0x80;  // a zero byte, written over later
    }
  }
};

// Windows-1251 thirty-two bytes at a time, for stretches of ASCII and the
// letters А..я (bytes 0xC0..0xFF, which are all there is to a Russian nick
// or chat line and take two bytes each in UTF-8): ASCII is stored as it
// stands, the letters are widened by shuffles, without a branch per letter.
// Stops before a piece with another high byte (Ё, №, quotes), which the
// byte-wise decoding takes, and where fewer than 64 bytes of room are left:
// nothing is ever stored past `out_end`, where another thread may be writing.
// Returns how many bytes of `in` it decoded.
__attribute__((target("avx2,popcnt"))) std::size_t DecodeLettersAvx2(
    const unsigned char* in, std::size_t n, char*& out, char* out_end) {
  static const WidenTable widen;
  const __m128i zero = _mm_setzero_si128();
  const __m128i below_f0 = _mm_set1_epi8(-17);  // 0xEF, signed
  const __m128i lead = _mm_set1_epi8(static_cast<char>(0xD0));
  const __m128i one = _mm_set1_epi8(1);
  const __m128i shift = _mm_set1_epi8(0x30);
  const __m128i more = _mm_set1_epi8(0x40);
  std::size_t i = 0;
  char* o = out;
  while (n - i >= 32 && out_end - o >= 64) {
    const __m256i v =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const auto high = static_cast<unsigned>(_mm256_movemask_epi8(v));
    if (high == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), v);
      o += 32;
      i += 32;
      continue;
    }
    // Bytes 0x80..0xBF (below 0xC0 as signed bytes): not a letter.
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v)) != 0)
      break;
    for (int half = 0; half < 2; ++half) {
      const __m128i x = half == 0 ? _mm256_castsi256_si128(v)
                                  : _mm256_extracti128_si256(v, 1);
      const __m128i letter = _mm_cmpgt_epi8(zero, x);
      // р..я (0xF0..0xFF) lead with 0xD1 and lose 0x70; А..п lead with
      // 0xD0 and lose 0x30.
      const __m128i upper = _mm_and_si128(letter, _mm_cmpgt_epi8(x, below_f0));
      const __m128i first = _mm_or_si128(
          _mm_andnot_si128(letter, x),
          _mm_and_si128(letter, _mm_or_si128(lead, _mm_and_si128(upper, one))));
      const __m128i second =
          _mm_sub_epi8(x, _mm_or_si128(shift, _mm_and_si128(upper, more)));
      const unsigned m = (high >> (16 * half)) & 0xFFFFu;
      const __m128i pairs_lo = _mm_unpacklo_epi8(first, second);
      const __m128i pairs_hi = _mm_unpackhi_epi8(first, second);
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(o),
          _mm_shuffle_epi8(pairs_lo,
                           _mm_load_si128(reinterpret_cast<const __m128i*>(
                               widen.order[m & 0xFF]))));
      o += 8 + _mm_popcnt_u32(m & 0xFF);
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(o),
          _mm_shuffle_epi8(pairs_hi,
                           _mm_load_si128(reinterpret_cast<const __m128i*>(
                               widen.order[m >> 8]))));
      o += 8 + _mm_popcnt_u32(m >> 8);
    }
    i += 32;
  }
  out = o;
  return i;
}
#endif

}  // namespace

std::size_t DecodeCp1251Into(const unsigned char* in, std::size_t n, char*& out,
                             char* out_end) {
#if VIGILOG_COUNT_AVX2
  if (HasAvx2()) {
    std::size_t i = 0;
    while (i < n) {
      i += DecodeLettersAvx2(in + i, n - i, out, out_end);
      // What the wide steps left: a piece with another high byte, or the
      // last bytes.
      const std::size_t to = std::min(n, i + 32);
      const std::size_t got = DecodeCp1251Bytes(in, i, to, out, out_end);
      if (got < to) return got;  // no room left
      i = got;
    }
    return i;
  }
#endif
  return DecodeCp1251Bytes(in, 0, n, out, out_end);
}

namespace {

// Decodes blocks of one encoding; keeps the bytes of a character cut by the
// end of a block for the next one.
class StreamDecoder {
 public:
  explicit StreamDecoder(LogEncoding e) : encoding_(e) {}

  void Feed(std::string_view in, std::string& out) {
    switch (encoding_) {
      case LogEncoding::kCp1251:
        AppendCp1251AsUtf8(in, out);
        return;
      case LogEncoding::kUtf8:
        out.append(in);
        return;
      case LogEncoding::kUtf8Bom:
        FeedUtf8(in, out, false);
        return;
      case LogEncoding::kUtf16Le:
      case LogEncoding::kUtf16Be:
        FeedUtf16(in, out);
        return;
    }
  }

  void Finish(std::string& out) {
    if (encoding_ == LogEncoding::kUtf8Bom) {
      FeedUtf8({}, out, true);
    } else if (encoding_ == LogEncoding::kUtf16Le ||
               encoding_ == LogEncoding::kUtf16Be) {
      if (high_surrogate_) AppendUtf8(0xFFFD, out);
      if (!carry_.empty()) AppendUtf8(0xFFFD, out);  // an odd last byte
      high_surrogate_ = 0;
      carry_.clear();
    }
  }

 private:
  // Valid sequences are copied; every other byte becomes U+FFFD. A sequence
  // cut by the end of a block waits in `carry_` for the next block.
  void FeedUtf8(std::string_view in, std::string& out, bool last) {
    std::string joined;
    std::string_view s = in;
    if (!carry_.empty()) {
      joined = carry_;
      joined.append(in);
      s = joined;
      carry_.clear();
    }
    std::size_t i = 0;
    while (i < s.size()) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        const std::size_t start = i;
        while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
        out.append(s.data() + start, i - start);
        continue;
      }
      const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      if (i + len > s.size() && !last) {
        carry_.assign(s.substr(i));
        return;
      }
      if (i + len <= s.size() && IsValidUtf8(s.substr(i, len))) {
        out.append(s.data() + i, len);
        i += len;
      } else {
        AppendUtf8(0xFFFD, out);
        ++i;
      }
    }
  }

  void FeedUtf16(std::string_view in, std::string& out) {
    std::size_t i = 0;
    auto unit = [&](unsigned char a, unsigned char b) -> char32_t {
      return encoding_ == LogEncoding::kUtf16Le ? (char32_t(b) << 8 | a)
                                                : (char32_t(a) << 8 | b);
    };
    if (!carry_.empty() && !in.empty()) {
      Unit(unit(static_cast<unsigned char>(carry_[0]),
                static_cast<unsigned char>(in[0])),
           out);
      carry_.clear();
      i = 1;
    }
    for (; i + 1 < in.size(); i += 2) {
      const char32_t u = unit(static_cast<unsigned char>(in[i]),
                              static_cast<unsigned char>(in[i + 1]));
      if (u < 0x80 && !high_surrogate_) {
        out.push_back(static_cast<char>(u));
      } else {
        Unit(u, out);
      }
    }
    if (i < in.size()) carry_.assign(1, in[i]);
  }

  void Unit(char32_t u, std::string& out) {
    if (high_surrogate_) {
      if (u >= 0xDC00 && u <= 0xDFFF) {
        AppendUtf8(0x10000 + ((high_surrogate_ - 0xD800) << 10) + (u - 0xDC00),
                   out);
        high_surrogate_ = 0;
        return;
      }
      AppendUtf8(0xFFFD, out);
      high_surrogate_ = 0;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      high_surrogate_ = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(0xFFFD, out);
    } else {
      AppendUtf8(u, out);
    }
  }

  LogEncoding encoding_;
  std::string carry_;
  char32_t high_surrogate_ = 0;
};

std::string SystemErrorText(int err) {
  return std::generic_category().message(err ? err : EIO);
}

// Opens `path` for reading, with a stream of its own so that two threads can
// read at once; false with the system's error text.
bool OpenToRead(const std::filesystem::path& path, std::ifstream& in,
                std::string& error) {
  errno = 0;
  in.open(path, std::ios::binary);
  if (!in) {
    error = SystemErrorText(errno);
    return false;
  }
  return true;
}

// Puts `in` at byte `from`, whatever the last read left it in.
void SeekTo(std::ifstream& in, std::uint64_t from) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(from), std::ios::beg);
}

// Reads up to `want` bytes into `to`; `got` says how many (fewer at the end
// of the file). False with the system's error text when reading failed.
bool ReadSome(std::ifstream& in, char* to, std::size_t want, std::size_t& got,
              std::string& error) {
  errno = 0;
  in.read(to, static_cast<std::streamsize>(want));
  got = static_cast<std::size_t>(in.gcount());
  if (in.bad() || (in.fail() && !in.eof())) {
    error = SystemErrorText(errno);
    return false;
  }
  return true;
}

// How many of the first bytes of `p` (at most three) are 0x80..0xBF: the
// rest of a character begun before them.
std::size_t ContinuationBytes(const unsigned char* p, std::size_t n) {
  std::size_t k = 0;
  while (k < std::min<std::size_t>(n, 3) && (p[k] & 0xC0) == 0x80) ++k;
  return k;
}

// What the first pass found in a block of the file. Each counting thread
// updates its own blocks as it reads them: each on a cache line of its own.
struct alignas(64) SliceCount {
  std::uint64_t high = 0;   // bytes 0x80 and up
  std::uint64_t three = 0;  // of them, those that take three bytes as UTF-8
  std::uint64_t bytes = 0;  // read
  Utf8Validator validator;
};

#if VIGILOG_COUNT_AVX2
// CountHigh thirty-two bytes at a time, without a branch for the bytes 0x80
// and up (a Cyrillic nick here and there would mispredict it): returns how
// many bytes it took, a multiple of 32.
__attribute__((target("avx2,popcnt"))) std::size_t CountHighAvx2(
    const unsigned char* p, std::size_t n, std::uint64_t& high_sum,
    std::uint64_t& three_sum) {
  const std::uint64_t three_bits = Cp1251ThreeBits();
  const __m256i top2 = _mm256_set1_epi8(static_cast<char>(0xC0));
  const __m256i cont = _mm256_set1_epi8(static_cast<char>(0x80));
  std::uint64_t high = 0;
  std::uint64_t three = 0;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    high += static_cast<std::uint64_t>(
        _mm_popcnt_u32(static_cast<unsigned>(_mm256_movemask_epi8(v))));
    // Bytes 0x80..0xBF are the only ones that can take three bytes.
    unsigned maybe = static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_and_si256(v, top2), cont)));
    for (; maybe != 0; maybe &= maybe - 1)
      three +=
          (three_bits >>
           (p[i + static_cast<std::size_t>(__builtin_ctz(maybe))] & 0x3F)) &
          1;
  }
  high_sum += high;
  three_sum += three;
  return i;
}

#endif

// Adds the bytes 0x80 and up of [p, p + n) to `high_sum`, and those of them
// that take three bytes as UTF-8 (read as Windows-1251) to `three_sum`.
void CountHigh(const unsigned char* p, std::size_t n, std::uint64_t& high_sum,
               std::uint64_t& three_sum) {
  const std::uint64_t three_bits = Cp1251ThreeBits();
  std::uint64_t high = 0;  // in registers, not through the references
  std::uint64_t three = 0;
  std::size_t i = 0;
#if VIGILOG_COUNT_AVX2
  if (HasAvx2()) i = CountHighAvx2(p, n, high, three);
#endif
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (bits == 0) continue;
    // popcount of 16 bits without the library call a plain x86-64 build
    // makes of __builtin_popcount.
    unsigned c = bits - ((bits >> 1) & 0x5555u);
    c = (c & 0x3333u) + ((c >> 2) & 0x3333u);
    c = (c + (c >> 4)) & 0x0F0Fu;
    high += (c + (c >> 8)) & 0x1Fu;
    // Bytes 0x80..0xBF (top bits "10") are the only ones that can take
    // three bytes; Cyrillic letters (0xC0..0xFF) skip the byte-wise look.
    unsigned maybe = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xC0))),
                       _mm_set1_epi8(static_cast<char>(0x80)))));
    for (; maybe != 0; maybe &= maybe - 1)
      three +=
          (three_bits >>
           (p[i + static_cast<std::size_t>(__builtin_ctz(maybe))] & 0x3F)) &
          1;
  }
#endif
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    const std::uint64_t h = w & 0x8080808080808080ull;
    if (h == 0) continue;
    high += ((h >> 7) * 0x0101010101010101ull) >> 56;  // one per set top bit
    // Bytes 0x80..0xBF (top bits "10") are the only ones that can take
    // three bytes; Cyrillic letters (0xC0..0xFF) skip the byte-wise look.
    const std::uint64_t x = (w & 0xC0C0C0C0C0C0C0C0ull) ^ 0x8080808080808080ull;
    if (((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0)
      continue;
    for (std::size_t k = 0; k < 8; ++k) three += Cp1251TakesThree(p[i + k]);
  }
  for (; i < n; ++i) {
    if (p[i] >= 0x80) {
      ++high;
      three += Cp1251TakesThree(p[i]);
    }
  }
  high_sum += high;
  three_sum += three;
}

// Counts [from, to) of a file through `in`, read `kReadBlock` bytes at a time
// into `block` (to the end of the file when `to` is UINT64_MAX). A character
// cut by `from` is validated with the block before: with `after_cut` the
// validator skips the continuation bytes at `from`, and with `take_cut` it
// also takes those right after `to`. False when the file cannot be read
// (`error` says why) or `stop` was set.
bool CountSlice(std::ifstream& in, char* block, std::uint64_t from,
                std::uint64_t to, bool after_cut, bool take_cut,
                SliceCount& out, std::string& error,
                const std::atomic<bool>* stop) {
  SeekTo(in, from);
  std::uint64_t pos = from;
  bool first = true;
  while (pos < to) {
    std::size_t got;
    if (!ReadSome(in, block,
                  static_cast<std::size_t>(
                      std::min<std::uint64_t>(kReadBlock, to - pos)),
                  got, error))
      return false;
    if (got == 0) break;
    const auto* p = reinterpret_cast<const unsigned char*>(block);
    const std::size_t skipped =
        first && after_cut ? ContinuationBytes(p, got) : 0;
    first = false;
    out.validator.Feed(p + skipped, got - skipped);
    CountHigh(p, got, out.high, out.three);
    pos += got;
    out.bytes += got;
    if (stop && stop->load(std::memory_order_relaxed)) return false;
    if (in.eof()) break;
  }
  if (take_cut && pos == to) {
    char more[16];  // room for the validator's 16-byte look
    in.read(more, 3);
    const auto* m = reinterpret_cast<const unsigned char*>(more);
    out.validator.Feed(
        m, ContinuationBytes(m, static_cast<std::size_t>(in.gcount())));
  }
  return true;
}

// Decodes bytes [from, to) of a Windows-1251 file, read through `in` into
// `block`, into exactly [out, out_end). False when the file no longer fits
// the first pass's count (it changed meanwhile), cannot be read (`error`
// says why) or `stop` was set.
bool DecodeSlice(std::ifstream& in, char* block, std::uint64_t from,
                 std::uint64_t to, char* out, char* out_end, std::string& error,
                 const std::atomic<bool>* stop) {
  SeekTo(in, from);
  std::uint64_t pos = from;
  while (pos < to) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlock, to - pos));
    std::size_t got;
    if (!ReadSome(in, block, want, got, error)) return false;
    if (got != want) return false;  // shorter than it was
    const std::size_t used = DecodeCp1251Into(
        reinterpret_cast<const unsigned char*>(block), got, out, out_end);
    if (used != got) return false;  // more text than counted
    pos += got;
    if (stop && stop->load(std::memory_order_relaxed)) return false;
  }
  return out == out_end;
}

// Runs `job(k, in, block, error, failed)` for the blocks k = 0 .. n-1 of a file
// on `threads` threads (one or two; the calling thread is one of them), each
// with its own stream and a `kReadBlock` buffer. The threads take the next
// block as they go, so that one on a slower processor (a busy one, or an
// efficiency core) takes fewer and holds up nothing. `progress` gets 0.0 to
// 1.0 from the calling thread. The blocks are taken in order, one at a time
// by each thread. False once a job fails (`failed` tells the other job to
// give up): `error` has the first failure's text (empty when a job just
// said no).
template <typename Job>
bool ShareBlocks(const std::filesystem::path& path, std::uint64_t n,
                 int threads, std::string& error,
                 const std::function<void(double)>& progress, Job job) {
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> done{0};
  std::atomic<bool> failed{false};
  std::string errors[2];
  int reports = 0;
  auto run = [&](int me) {
    try {
      std::ifstream in;
      if (!OpenToRead(path, in, errors[me])) {
        failed = true;
        return;
      }
      const std::unique_ptr<char[]> block(new char[kReadBlock]);
      for (;;) {
        if (failed.load(std::memory_order_relaxed)) return;
        const std::uint64_t k = next.fetch_add(1);
        if (k >= n) return;
        if (!job(k, in, block.get(), errors[me], failed)) {
          failed = true;
          return;
        }
        const std::uint64_t d = ++done;
        if (me == 0 && progress) {
          const int r = static_cast<int>(100 * d / n);
          if (r > reports) progress((reports = r) / 100.0);
        }
      }
    } catch (const std::bad_alloc&) {
      errors[me] = SystemErrorText(ENOMEM);
      failed = true;
    }
  };
  std::thread helper;
  if (threads > 1 && n > 1) helper = std::thread(run, 1);
  run(0);
  if (helper.joinable()) helper.join();
  if (failed) {
    error = !errors[0].empty() ? errors[0] : errors[1];
    return false;
  }
  if (progress && reports < 100) progress(1.0);
  return true;
}

enum class OnePass {
  kRead,
  kFailed,
  kNotForIt,
  kMaybeUtf8,  // gave up at a block of valid UTF-8 with nothing broken before
};

// Reads the first `size` bytes of a file without a mark as Windows-1251 in
// one pass, when that is what the file turns out to be: each block is read
// once, counted and decoded straight into its place in `utf8`, the threads
// taking the blocks in turn. A block's place follows from the counts of the
// blocks before it, which the threads pass on as they count.
// Broken UTF-8 anywhere makes a file without a mark Windows-1251; a block
// holds broken UTF-8 only when the file does (the bytes a block starts with
// that may end a character begun before it are left to that block, and a
// character left open at its end is not judged). So a block with bytes 0x80
// and up is decoded when it or one before it holds broken UTF-8; a block
// that cannot say gives up (kMaybeUtf8); so does (kNotForIt) a file that
// outgrows the room reserved for its text or is shorter than it was: the
// two-pass reading takes over then. kFailed: `error` says why, or `stop` was
// set.
OnePass ReadCp1251Once(const std::filesystem::path& path, std::uint64_t size,
                       int threads, TextBytes& utf8, std::string& error,
                       const std::function<void(double)>& progress,
                       const std::atomic<bool>* stop) {
  if (size == 0) return OnePass::kNotForIt;
  // Logs are mostly ASCII: the text is rarely more than a few percent larger
  // than the file. Room that is never written costs address space only.
  const std::uint64_t room = size + size / 2 + (std::uint64_t{64} << 10);
  utf8 = TextBytes();
  try {
    utf8.reserve(static_cast<std::size_t>(room));
  } catch (const std::bad_alloc&) {
    // Where untouched room is charged as memory all the same (Windows
    // commits it), the reading of the exact size may still fit.
    return OnePass::kNotForIt;
  }
  AdviseHugePages(utf8.data(), utf8.capacity());
  char* const base = utf8.data();
  const std::uint64_t blocks = (size + kReadBlock - 1) / kReadBlock;
  // Where block k's text starts, shifted left by one, with the lowest bit set
  // when a block before k holds broken UTF-8; kUnknown until it is counted.
  constexpr std::uint64_t kUnknown = UINT64_MAX;
  const std::unique_ptr<std::atomic<std::uint64_t>[]> at(
      new std::atomic<std::uint64_t>[static_cast<std::size_t>(blocks) + 1]);
  for (std::uint64_t k = 0; k <= blocks; ++k)
    at[k].store(k == 0 ? 0 : kUnknown);
  std::atomic<bool> maybe_utf8{false};
  const bool read = ShareBlocks(
      path, blocks, threads, error, progress,
      [&](std::uint64_t k, std::ifstream& file, char* buffer, std::string& e,
          const std::atomic<bool>& failed) {
        const std::uint64_t from = k * kReadBlock;
        const auto want = static_cast<std::size_t>(
            std::min<std::uint64_t>(kReadBlock, size - from));
        SeekTo(file, from);
        std::size_t got;
        if (!ReadSome(file, buffer, want, got, e)) return false;
        if (got != want) return false;  // shorter than it was
        const auto* p = reinterpret_cast<const unsigned char*>(buffer);
        std::uint64_t high = 0;
        std::uint64_t three = 0;
        CountHigh(p, got, high, three);
        bool broken = false;
        if (high > 0) {
          Utf8Validator v;
          const std::size_t skip = k > 0 ? ContinuationBytes(p, got) : 0;
          v.Feed(p + skip, got - skip);
          broken = !v.ok();
        }
        const std::uint64_t length = got + high + three;
        // The block before passes its place on as soon as it is counted.
        std::uint64_t before;
        for (int spins = 0;
             (before = at[k].load(std::memory_order_acquire)) == kUnknown;) {
          if (failed.load(std::memory_order_relaxed)) return false;
          if (++spins > 64) std::this_thread::yield();
        }
        broken = broken || (before & 1) != 0;
        const std::uint64_t place = before >> 1;
        if (high > 0 && !broken) {  // it may be UTF-8
          maybe_utf8 = true;
          return false;
        }
        if (place + length > room) return false;  // more text than room
        at[k + 1].store(((place + length) << 1) | (broken ? 1 : 0),
                        std::memory_order_release);
        char* out = base + place;
        char* const end = out + length;
        if (DecodeCp1251Into(p, got, out, end) != got || out != end)
          return false;
        return !(stop && stop->load(std::memory_order_relaxed));
      });
  if (!read) {
    utf8 = TextBytes();  // the pages written so far go back at once
    if (stop && stop->load(std::memory_order_relaxed)) return OnePass::kFailed;
    if (!error.empty()) return OnePass::kFailed;
    return maybe_utf8 ? OnePass::kMaybeUtf8 : OnePass::kNotForIt;
  }
  utf8.Extend(static_cast<std::size_t>(at[blocks].load() >> 1));
  return OnePass::kRead;
}

// Reads the first `size` bytes of a file that may be UTF-8 (after a mark of
// `mark` bytes, or without one) in one pass: each block straight into its
// place in `utf8`, checked as it is read, the threads taking the blocks in
// turn; the characters cut by the blocks' ends are checked at the end.
// kRead when all of it is valid UTF-8 (`non_ascii` says whether it holds
// anything but ASCII); kNotForIt when it is not, or the file is shorter than
// it was: the two-pass reading takes over then. kFailed: `error` says why,
// or `stop` was set.
OnePass ReadUtf8Once(const std::filesystem::path& path, std::uint64_t size,
                     std::uint64_t mark, int threads, TextBytes& utf8,
                     bool& non_ascii, std::string& error,
                     const std::function<void(double)>& progress,
                     const std::atomic<bool>* stop) {
  if (size <= mark) return OnePass::kNotForIt;
  const std::uint64_t length = size - mark;
  utf8 = TextBytes();
  // Spare room that a follower of the log fills in place, as below.
  utf8.reserve(static_cast<std::size_t>(length + length / 16 +
                                        (std::uint64_t{64} << 10)));
  AdviseHugePages(utf8.data(), utf8.capacity());
  char* const base = utf8.Extend(static_cast<std::size_t>(length));
  const std::uint64_t blocks = (size + kBlock - 1) / kBlock;
  struct Seen {
    bool non_ascii = false;
    std::uint8_t skipped = 0;  // continuation bytes left to the block before
  };
  std::vector<Seen> seen(static_cast<std::size_t>(blocks));
  const bool read = ShareBlocks(
      path, blocks, threads, error, progress,
      [&](std::uint64_t k, std::ifstream& file, char*, std::string& e,
          const std::atomic<bool>&) {
        const std::uint64_t from = k == 0 ? mark : k * kBlock;
        const std::uint64_t to = std::min(size, (k + 1) * kBlock);
        SeekTo(file, from);
        Utf8Validator v;
        Seen& mine = seen[static_cast<std::size_t>(k)];
        for (std::uint64_t pos = from; pos < to;) {
          char* const out = base + (pos - mark);
          const auto want = static_cast<std::size_t>(
              std::min<std::uint64_t>(kReadBlock, to - pos));
          std::size_t got;
          if (!ReadSome(file, out, want, got, e)) return false;
          if (got != want) return false;  // shorter than it was
          const auto* p = reinterpret_cast<const unsigned char*>(out);
          std::size_t skip = 0;
          if (pos == from && k > 0) {
            skip = ContinuationBytes(p, got);
            mine.skipped = static_cast<std::uint8_t>(skip);
          }
          // Checked while it is still in the processor's cache.
          v.Feed(p + skip, got - skip);
          if (!v.ok()) return false;  // not UTF-8
          pos += got;
          if (stop && stop->load(std::memory_order_relaxed)) return false;
        }
        mine.non_ascii = v.non_ascii();
        return true;
      });
  const auto give_up = [&] {
    utf8 = TextBytes();
    if (stop && stop->load(std::memory_order_relaxed)) return OnePass::kFailed;
    return error.empty() ? OnePass::kNotForIt : OnePass::kFailed;
  };
  if (!read) return give_up();
  non_ascii = false;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    non_ascii = non_ascii || seen[k].non_ascii;
    // The character at each block's end: from its first byte (at most
    // three bytes back) through the continuation bytes the next block left.
    const std::uint64_t end =
        k + 1 < seen.size() ? (k + 1) * kBlock - mark : length;
    std::uint64_t first = end - 1;
    while (first > 0 && end - first < 4 &&
           (static_cast<unsigned char>(base[first]) & 0xC0) == 0x80)
      --first;
    const std::uint64_t past =
        end + (k + 1 < seen.size() ? seen[k + 1].skipped : 0);
    Utf8Validator v;
    v.Feed(reinterpret_cast<const unsigned char*>(base + first), past - first);
    if (!v.Finish()) return give_up();
    non_ascii = non_ascii || v.non_ascii();
  }
  return OnePass::kRead;
}

}  // namespace

LogEncoding DetectEncoding(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return LogEncoding::kUtf8Bom;
  if (bytes.starts_with("\xFF\xFE")) return LogEncoding::kUtf16Le;
  if (bytes.starts_with("\xFE\xFF")) return LogEncoding::kUtf16Be;
  Utf8Validator v;
  v.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return v.Finish() && v.non_ascii() ? LogEncoding::kUtf8
                                     : LogEncoding::kCp1251;
}

std::string DecodeLogBytes(std::string_view bytes) {
  const LogEncoding e = DetectEncoding(bytes);
  bytes.remove_prefix(MarkLength(e));
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  StreamDecoder d(e);
  d.Feed(bytes, out);
  d.Finish(out);
  return out;
}

DecodedShape MeasureDecoded(std::string_view file_bytes) {
  DecodedShape out;
  const LogEncoding e = DetectEncoding(file_bytes);
  const auto* p = reinterpret_cast<const unsigned char*>(file_bytes.data());
  const std::size_t n = file_bytes.size();
  switch (e) {
    case LogEncoding::kCp1251: {
      std::uint64_t high = 0;
      std::uint64_t three = 0;
      CountHigh(p, n, high, three);
      out.bytes = n + high + three;
      break;
    }
    case LogEncoding::kUtf8:
      out.bytes = n;
      break;
    case LogEncoding::kUtf8Bom: {
      Utf8Validator v;
      v.Feed(p + 3, n - 3);
      if (!v.Finish()) return out;
      out.bytes = n - 3;
      break;
    }
    default:
      return out;
  }
  // CR and LF are the same bytes in the text: a line per LF, per CR not
  // followed by LF, and one for text after the last of them.
  const char* s = file_bytes.data() + MarkLength(e);
  const char* const end = file_bytes.data() + n;
  bool open = false;
  while (s < end) {
    const void* lf = std::memchr(s, '\n', static_cast<std::size_t>(end - s));
    const char* stop = lf ? static_cast<const char*>(lf) : end;
    for (const char* cr = s; cr < stop;) {
      const void* c =
          std::memchr(cr, '\r', static_cast<std::size_t>(stop - cr));
      if (!c) break;
      cr = static_cast<const char*>(c) + 1;
      if (cr != stop || !lf) ++out.lines;  // a CR LF is one line end, at the LF
    }
    if (!lf) {
      open = stop > s && stop[-1] != '\r';
      break;
    }
    ++out.lines;
    s = stop + 1;
    open = false;
  }
  if (open) ++out.lines;
  out.sure = true;
  return out;
}

void IndexLines(LogTextStorage& text, std::size_t from) {
  const char* base = text.utf8.data();
  const std::size_t n = text.utf8.size();
  std::size_t start = from;
  auto add = [&](std::size_t b, std::size_t e) {
    AppendLineEnd(text.line_ends, text.line_wraps, b, e - b);
  };
  std::size_t i = from;
  while (i < n) {
    const char c = base[i];
    if (c == '\n' || c == '\r') {
      add(start, i);
      i += (c == '\r' && i + 1 < n && base[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) add(start, n);
}

void AppendLineEnds(std::vector<std::uint32_t>& ends,
                    std::vector<std::uint64_t>& wraps,
                    const std::vector<std::uint32_t>& more_ends,
                    const std::vector<std::uint64_t>& more_wraps) {
  // Both count the 4 GiB marks from the start of the text: the later part
  // adds only the marks the earlier did not reach.
  for (std::size_t k = wraps.size(); k < more_wraps.size(); ++k)
    wraps.push_back(more_wraps[k] + ends.size());
  ends.insert(ends.end(), more_ends.begin(), more_ends.end());
}

void AppendDecoded(std::string_view bytes, LogEncoding encoding,
                   std::string& out) {
  StreamDecoder d(encoding);
  d.Feed(bytes, out);
  d.Finish(out);
}

LogText MakeLogText(std::string_view file_bytes) {
  auto t = std::make_shared<LogTextStorage>();
  t->utf8.append(DecodeLogBytes(file_bytes));
  IndexLines(*t);
  return LogText::Of(std::move(t));
}

bool ReadLogFile(const std::filesystem::path& path, TextBytes& utf8,
                 std::string& error,
                 const std::function<void(double)>& progress,
                 const std::atomic<bool>* stop, std::uint64_t limit,
                 ReadInfo* info) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = SystemErrorText(EISDIR);
    return false;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = SystemErrorText(errno ? errno : ENOENT);
    return false;
  }
  in.seekg(0, std::ios::end);
  const auto end_pos = in.tellg();
  in.seekg(0, std::ios::beg);
  const std::uint64_t size = std::min<std::uint64_t>(
      end_pos > 0 ? static_cast<std::uint64_t>(end_pos) : 0, limit);

  // Never backwards, also when a one-pass reading gives up half way and the
  // reading starts over.
  double shown = 0;
  auto report = [&](double f) {
    if (progress && f > shown) progress(shown = f);
  };
  auto stopped = [&] { return stop && stop->load(std::memory_order_relaxed); };
  const int threads = size >= (std::uint64_t{64} << 20) &&
                              std::thread::hardware_concurrency() >= 2
                          ? 2
                          : 1;
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(3, limit)), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  in.clear();
  const LogEncoding marked = DetectEncoding(head);

  // Windows-1251 and UTF-8, the usual cases, are read in one pass.
  if (marked == LogEncoding::kCp1251 || marked == LogEncoding::kUtf8) {
    OnePass r = ReadCp1251Once(path, size, threads, utf8, error, report, stop);
    LogEncoding found = LogEncoding::kCp1251;
    if (r == OnePass::kMaybeUtf8) {
      bool non_ascii = false;
      r = ReadUtf8Once(path, size, 0, threads, utf8, non_ascii, error, report,
                       stop);
      if (non_ascii) found = LogEncoding::kUtf8;
    }
    if (r == OnePass::kRead) {
      if (info) *info = ReadInfo{found, size};
      return true;
    }
    if (r == OnePass::kFailed) return false;
  } else if (marked == LogEncoding::kUtf8Bom) {
    // UTF-8 after a mark, read in one pass when all of it is valid.
    bool non_ascii = false;
    const OnePass r = ReadUtf8Once(path, size, MarkLength(marked), threads,
                                   utf8, non_ascii, error, report, stop);
    if (r == OnePass::kRead) {
      if (info) *info = ReadInfo{marked, size};
      return true;
    }
    if (r == OnePass::kFailed) return false;
  }

  // Otherwise, pass 1: the encoding and the exact size of the decoded text,
  // so that the second pass decodes into a buffer that never has to grow.
  // The file is counted in blocks of `kBlock`, which a big file shares out
  // between two threads; each block's count also says where its text goes
  // in the buffer.
  const std::uint64_t blocks =
      std::max<std::uint64_t>(1, (size + kBlock - 1) / kBlock);
  // The last block is counted to the end of the file as it is now.
  auto block_to = [&](std::uint64_t k) {
    return k + 1 == blocks ? limit : (k + 1) * kBlock;
  };
  std::vector<SliceCount> counts(static_cast<std::size_t>(blocks));
  const bool counted = ShareBlocks(
      path, blocks, threads, error, [&](double f) { report(0.5 * f); },
      [&](std::uint64_t k, std::ifstream& file, char* buffer, std::string& e,
          const std::atomic<bool>&) {
        // A character cut by a block's start is validated with the block
        // before.
        return CountSlice(file, buffer, k * kBlock, block_to(k), k > 0,
                          k + 1 < blocks, counts[static_cast<std::size_t>(k)],
                          e, stop);
      });
  if (stopped()) return false;
  if (!counted) return false;
  bool valid = true;
  bool non_ascii = false;
  std::uint64_t total = 0;
  // A block short of its size, other than the last, was cut off since the
  // file's size was taken: the text is not placed by the blocks' counts then.
  bool changed = false;
  for (std::uint64_t k = 0; k < blocks; ++k) {
    SliceCount& c = counts[static_cast<std::size_t>(k)];
    valid = c.validator.Finish() && valid;
    non_ascii = non_ascii || c.validator.non_ascii();
    total += c.bytes;
    if (k + 1 < blocks && c.bytes != kBlock) changed = true;
  }
  LogEncoding encoding = marked;
  if (encoding == LogEncoding::kCp1251 || encoding == LogEncoding::kUtf8) {
    encoding = valid && non_ascii ? LogEncoding::kUtf8 : LogEncoding::kCp1251;
  }
  // Where each block's text starts in the buffer, as Windows-1251.
  std::vector<std::uint64_t> out_at(static_cast<std::size_t>(blocks) + 1, 0);
  for (std::size_t k = 0; k < counts.size(); ++k)
    out_at[k + 1] =
        out_at[k] + counts[k].bytes + counts[k].high + counts[k].three;
  std::uint64_t out_size = total;
  if (encoding == LogEncoding::kCp1251) out_size = out_at.back();
  if (encoding == LogEncoding::kUtf16Le || encoding == LogEncoding::kUtf16Be)
    out_size = total / 2 * 3 + 3;
  utf8 = TextBytes();
  // Spare room that a follower of the log fills in place: untouched, it costs
  // address space, not memory.
  const std::uint64_t spare = out_size / 16 + (std::uint64_t{64} << 10);
  utf8.reserve(static_cast<std::size_t>(out_size + spare));
  AdviseHugePages(utf8.data(), utf8.capacity());
  // Pass 2, Windows-1251: its exact size is known now, so each block decodes
  // straight into its own part of the final buffer, the blocks again shared
  // out between the threads.
  if (encoding == LogEncoding::kCp1251 && !changed) {
    // Left unwritten until the decoders fill it, each its own blocks: the
    // fresh pages are first touched on the threads that fill them, once.
    char* const base = utf8.Extend(static_cast<std::size_t>(out_size));
    const bool decoded = ShareBlocks(
        path, blocks, threads, error, [&](double f) { report(0.5 + 0.5 * f); },
        [&](std::uint64_t k, std::ifstream& file, char* buffer, std::string& e,
            const std::atomic<bool>&) {
          const std::size_t i = static_cast<std::size_t>(k);
          return DecodeSlice(file, buffer, k * kBlock,
                             k * kBlock + counts[i].bytes, base + out_at[i],
                             base + out_at[i + 1], e, stop);
        });
    if (decoded) {
      if (info) *info = ReadInfo{encoding, total};
      return true;
    }
    if (stopped()) return false;
    if (!error.empty()) return false;
    // The file changed since it was counted: read it once more, growing as
    // needed.
    utf8.clear();
  }

  // Pass 2 of the other encodings (UTF-8 here only when the file changed
  // since a one-pass reading gave up on it): decode block by block,
  // appending to the final buffer.
  in.clear();
  in.seekg(0, std::ios::beg);
  const std::unique_ptr<char[]> block(new char[kBlock]);
  std::uint64_t read_pos = 0;
  StreamDecoder decoder(encoding);
  std::string piece;  // one block's text
  std::size_t skip = MarkLength(encoding);
  int reports = 0;
  for (;;) {
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(kBlock, limit - read_pos));
    std::size_t got = 0;
    if (want > 0 && !ReadSome(in, block.get(), want, got, error)) return false;
    if (got == 0) break;
    read_pos += got;
    std::string_view chunk(block.get(), got);
    const std::size_t s = std::min(skip, chunk.size());
    chunk.remove_prefix(s);
    skip -= s;
    piece.clear();
    decoder.Feed(chunk, piece);
    utf8.append(piece);
    if (total > 0) {
      const int r = static_cast<int>(100.0 * static_cast<double>(read_pos) /
                                     static_cast<double>(total));
      if (r > reports) report(0.5 + 0.5 * (reports = r) / 100.0);
    }
    if (stopped()) return false;
    if (in.eof()) break;
  }
  piece.clear();
  decoder.Finish(piece);
  utf8.append(piece);
  if (encoding == LogEncoding::kUtf16Le || encoding == LogEncoding::kUtf16Be)
    utf8.shrink_to_fit();
  if (info) *info = ReadInfo{encoding, read_pos};
  return true;
}

}  // namespace vigilog
