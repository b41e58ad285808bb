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

// Decodes Windows-1251 into [out, out_end) and returns how many input bytes
// were decoded; it stops early only when the room runs out.
std::size_t DecodeCp1251Into(const unsigned char* in, std::size_t n, char*& out,
                             char* out_end) {
  const Cp1251Table& t = Cp1251Codes();
  std::size_t i = 0;
  while (i < n) {
    if (in[i] < 0x80) {
      const std::size_t run = std::min(
          AsciiRun(in + i, n - i), static_cast<std::size_t>(out_end - out));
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

// Opens `path` for reading at byte `from`, with a stream of its own so that
// two halves can be read at once; false with the system's error text.
bool OpenAt(const std::filesystem::path& path, std::uint64_t from,
            std::ifstream& in, std::string& error) {
  errno = 0;
  in.open(path, std::ios::binary);
  if (!in) {
    error = SystemErrorText(errno);
    return false;
  }
  in.seekg(static_cast<std::streamoff>(from), std::ios::beg);
  return true;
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

// What the first pass found in a piece of the file. Each counting thread
// updates its own on every block: on a cache line of its own.
struct alignas(64) SliceCount {
  std::uint64_t high = 0;   // bytes 0x80 and up
  std::uint64_t three = 0;  // of them, those that take three bytes as UTF-8
  std::uint64_t bytes = 0;  // read
  // The three-byte count only matters when the file turns out to be
  // Windows-1251, so it is left out while the piece is still valid UTF-8:
  // up to `uncounted_to` (a file position) it still has to be taken, which
  // is needed only when `uncounted_high` is not 0 and the file is
  // Windows-1251 (valid UTF-8 up to a broken byte, or in one half only).
  std::uint64_t uncounted_to = 0;
  std::uint64_t uncounted_high = 0;
  bool three_always = false;  // count them even while the text is valid UTF-8
  Utf8Validator validator;
};

// Counts [from, to) of a file (to the end of the file when `to` is
// UINT64_MAX). The validator skips the first `skip` bytes (the rest of a
// character begun before `from`, which the piece before validates) and then
// also takes the first `extra` bytes after `to`. False when the file cannot
// be read (`error` says why) or `stop` was set.
bool CountSlice(const std::filesystem::path& path, std::uint64_t from,
                std::uint64_t to, std::size_t skip, std::size_t extra,
                SliceCount& out, std::string& error,
                const std::function<void(double)>& progress,
                std::uint64_t size, const std::atomic<bool>* stop) {
  std::ifstream in;
  if (!OpenAt(path, from, in, error)) return false;
  std::unique_ptr<char[]> block(new char[kReadBlock]);
  const std::uint64_t three_bits = Cp1251ThreeBits();
  std::uint64_t pos = from;
  out.uncounted_to = from;
  int reports = 0;
  while (pos < to) {
    std::size_t got;
    if (!ReadSome(in, block.get(),
                  static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlock, to - pos)),
                  got, error))
      return false;
    if (got == 0) break;
    const auto* p = reinterpret_cast<const unsigned char*>(block.get());
    const std::size_t skipped = std::min(skip, got);
    skip -= skipped;
    out.validator.Feed(p + skipped, got - skipped);
    const bool count_three = out.three_always || !out.validator.ok();
    const std::uint64_t high_before = out.high;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= got; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
      if (high == 0) continue;
      // popcount of 16 bits without the library call a plain x86-64 build
      // makes of __builtin_popcount.
      unsigned c = high - ((high >> 1) & 0x5555u);
      c = (c & 0x3333u) + ((c >> 2) & 0x3333u);
      c = (c + (c >> 4)) & 0x0F0Fu;
      out.high += (c + (c >> 8)) & 0x1Fu;
      if (!count_three) continue;
      // Bytes 0x80..0xBF (top bits "10") are the only ones that can take
      // three bytes; Cyrillic letters (0xC0..0xFF) skip the byte-wise look.
      unsigned maybe = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
          _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xC0))),
          _mm_set1_epi8(static_cast<char>(0x80)))));
      for (; maybe != 0; maybe &= maybe - 1)
        out.three += (three_bits >> (p[i + static_cast<std::size_t>(__builtin_ctz(maybe))] & 0x3F)) & 1;
    }
#endif
    for (; i + 8 <= got; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      const std::uint64_t h = w & 0x8080808080808080ull;
      if (h == 0) continue;
      out.high += ((h >> 7) * 0x0101010101010101ull) >> 56;  // one per set top bit
      if (!count_three) continue;
      // Bytes 0x80..0xBF (top bits "10") are the only ones that can take
      // three bytes; Cyrillic letters (0xC0..0xFF) skip the byte-wise look.
      const std::uint64_t x =
          (w & 0xC0C0C0C0C0C0C0C0ull) ^ 0x8080808080808080ull;
      if (((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0)
        continue;
      for (std::size_t k = 0; k < 8; ++k) out.three += Cp1251TakesThree(p[i + k]);
    }
    for (; i < got; ++i) {
      if (p[i] >= 0x80) {
        ++out.high;
        if (count_three) out.three += Cp1251TakesThree(p[i]);
      }
    }
    pos += got;
    out.bytes += got;
    if (!count_three) {
      out.uncounted_to = pos;
      out.uncounted_high += out.high - high_before;
    }
    if (progress && size > 0) {
      const int r = static_cast<int>(
          100.0 * static_cast<double>(pos - from) /
          static_cast<double>(std::min(to, size) - from));
      if (r > reports) progress((reports = std::min(r, 100)) / 100.0);
    }
    if (stop && stop->load(std::memory_order_relaxed)) return false;
    if (in.eof()) break;
  }
  if (extra > 0 && pos == to) {
    char more[4];
    in.read(more, static_cast<std::streamsize>(std::min<std::size_t>(extra, 4)));
    out.validator.Feed(reinterpret_cast<const unsigned char*>(more),
                       static_cast<std::size_t>(in.gcount()));
  }
  return true;
}

// Decodes bytes [from, to) of a Windows-1251 or plain UTF-8 file into exactly
// [out, out_end). False when the file no longer fits the first pass's count (it
// changed meanwhile), cannot be read (`error` says why) or `stop` was set.
bool DecodeSlice(const std::filesystem::path& path, LogEncoding encoding,
                 std::uint64_t from, std::uint64_t to, char* out, char* out_end,
                 std::string& error,
                 const std::function<void(double)>& progress,
                 const std::atomic<bool>* stop) {
  std::ifstream in;
  if (!OpenAt(path, from, in, error)) return false;
  std::unique_ptr<char[]> block(
      encoding == LogEncoding::kUtf8 ? nullptr : new char[kReadBlock]);
  std::uint64_t pos = from;
  int reports = 0;
  while (pos < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(
        encoding == LogEncoding::kUtf8 ? kBlock : kReadBlock, to - pos));
    std::size_t got;
    if (encoding == LogEncoding::kUtf8) {
      // Plain UTF-8 is its own text: it is read straight into its place.
      if (want > static_cast<std::size_t>(out_end - out))
        return false;  // more text than counted
      if (!ReadSome(in, out, want, got, error)) return false;
      if (got != want) return false;  // shorter than it was
      out += got;
    } else {
      if (!ReadSome(in, block.get(), want, got, error)) return false;
      if (got != want) return false;  // shorter than it was
      const std::size_t used =
          DecodeCp1251Into(reinterpret_cast<const unsigned char*>(block.get()),
                           got, out, out_end);
      if (used != got) return false;  // more text than counted
    }
    pos += got;
    if (progress) {
      const int r = static_cast<int>(100.0 * static_cast<double>(pos - from) /
                                     static_cast<double>(to - from));
      if (r > reports) progress((reports = r) / 100.0);
    }
    if (stop && stop->load(std::memory_order_relaxed)) return false;
  }
  return out == out_end;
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

  std::unique_ptr<char[]> block(new char[kBlock]);
  std::uint64_t read_pos = 0;
  auto read_block = [&](std::size_t& got) -> bool {
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(kBlock, limit - read_pos));
    got = 0;
    if (want == 0) return true;
    const bool ok = ReadSome(in, block.get(), want, got, error);
    read_pos += got;
    return ok;
  };
  auto report = [&](double f) {
    if (progress) progress(f);
  };
  auto stopped = [&] { return stop && stop->load(std::memory_order_relaxed); };

  // Pass 1: the encoding and the exact size of the decoded text, so that the
  // second pass decodes into a buffer that never has to grow. A big file is
  // counted in two halves at once; the second half starts at a block
  // boundary, which is also where it is decoded into its own part of the
  // buffer.
  const std::uint64_t mid =
      size >= (std::uint64_t{64} << 20) &&
              std::thread::hardware_concurrency() >= 2
          ? size / 2 / kBlock * kBlock
          : 0;
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(3, limit)), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  in.clear();
  // A character cut by the middle is validated by the first half: the bytes
  // 0x80..0xBF that open the second (at most three) belong to it.
  std::size_t cut = 0;
  if (mid > 0) {
    in.seekg(static_cast<std::streamoff>(mid), std::ios::beg);
    char at_mid[3];
    in.read(at_mid, 3);
    const auto n = static_cast<std::size_t>(in.gcount());
    while (cut < n && (static_cast<unsigned char>(at_mid[cut]) & 0xC0) == 0x80) ++cut;
    in.clear();
  }
  SliceCount first, second;
  std::string error2;
  bool second_ok = true;
  std::thread counter;
  if (mid > 0) {
    counter = std::thread([&] {
      second_ok = CountSlice(path, mid, limit, cut, 0, second, error2, {},
                             size, stop);
    });
  }
  const bool first_ok = CountSlice(
      path, 0, mid > 0 ? mid : limit, 0, cut, first, error,
      [&](double f) { report(0.5 * f); }, mid > 0 ? mid : size, stop);
  if (counter.joinable()) counter.join();
  if (stopped()) return false;
  if (!first_ok || !second_ok) {
    if (error.empty()) error = error2;
    return false;
  }
  const bool valid = first.validator.Finish() &&
                     (mid == 0 || second.validator.Finish());
  const bool non_ascii =
      first.validator.non_ascii() || second.validator.non_ascii();
  LogEncoding encoding = DetectEncoding(head);
  if (encoding == LogEncoding::kCp1251 || encoding == LogEncoding::kUtf8) {
    encoding = valid && non_ascii ? LogEncoding::kUtf8 : LogEncoding::kCp1251;
  }
  if (encoding == LogEncoding::kCp1251) {
    // The stretches counted as UTF-8 are counted again for Windows-1251.
    const std::uint64_t starts[] = {0, mid};
    SliceCount* const counts[] = {&first, &second};
    for (int k = 0; k < 2; ++k) {
      if (counts[k]->uncounted_high == 0) continue;
      SliceCount again;
      again.three_always = true;
      if (!CountSlice(path, starts[k], counts[k]->uncounted_to, 0, 0, again,
                      error, {}, 0, stop))
        return false;
      counts[k]->three += again.three;
    }
  }
  // The second half was counted to the end of the file as it is now.
  const std::uint64_t total = first.bytes + second.bytes;
  const std::uint64_t high = first.high + second.high;
  const std::uint64_t three = first.three + second.three;
  const std::uint64_t high_before_mid = first.high;
  const std::uint64_t three_before_mid = first.three;
  int reports = 0;
  std::uint64_t out_size = total;
  if (encoding == LogEncoding::kCp1251) out_size = total + high + three;
  if (encoding == LogEncoding::kUtf16Le || encoding == LogEncoding::kUtf16Be)
    out_size = total / 2 * 3 + 3;
  utf8 = TextBytes();
  // Spare room that a follower of the log fills in place: untouched, it costs
  // address space, not memory.
  const std::uint64_t spare = out_size / 16 + (std::uint64_t{64} << 10);
  utf8.reserve(static_cast<std::size_t>(out_size + spare));
  AdviseHugePages(utf8.data(), utf8.capacity());
  // UTF-8 after a mark that is valid throughout decodes to itself: it is
  // copied as plain UTF-8 is.
  const std::uint64_t mark =
      encoding == LogEncoding::kUtf8Bom && valid ? MarkLength(encoding) : 0;
  const LogEncoding copied = mark > 0 ? LogEncoding::kUtf8 : encoding;
  // Pass 2, Windows-1251 and plain UTF-8: their exact size is known now, so
  // each half of the file decodes straight into its own part of the final
  // buffer, on two threads.
  if (copied == LogEncoding::kCp1251 || copied == LogEncoding::kUtf8) {
    out_size = total - mark;
    if (copied == LogEncoding::kCp1251) out_size = total + high + three;
    // Left unwritten until the decoders fill it, each its own half: the
    // fresh pages are first touched on two threads, once.
    char* const base = utf8.Extend(static_cast<std::size_t>(out_size));
    std::uint64_t out_mid = copied == LogEncoding::kCp1251
                                ? mid + high_before_mid + three_before_mid
                                : mid - mark;
    const bool halves = mid > mark && mid < total && out_mid <= out_size &&
                        std::thread::hardware_concurrency() >= 2;
    const std::uint64_t first_end = halves ? mid : total;
    if (!halves) out_mid = out_size;
    std::string error2;
    bool second_ok = true;
    std::thread helper;
    if (halves) {
      helper = std::thread([&] {
        second_ok = DecodeSlice(path, copied, mid, total, base + out_mid,
                                base + out_size, error2, {}, stop);
      });
    }
    const bool first_ok = DecodeSlice(
        path, copied, mark, first_end, base, base + out_mid, error,
        [&](double f) { report(0.5 + 0.5 * f); }, stop);
    if (helper.joinable()) helper.join();
    if (first_ok && second_ok) {
      if (info) *info = ReadInfo{encoding, total};
      return true;
    }
    if (stopped()) return false;
    if (error.empty()) error = error2;
    if (!error.empty()) return false;
    // The file changed since it was counted: read it once more, growing as
    // needed.
    utf8.clear();
  }

  // Pass 2 of the other encodings (and of a file that changed): decode block
  // by block, appending to the final buffer.
  in.clear();
  in.seekg(0, std::ios::beg);
  read_pos = 0;
  StreamDecoder decoder(encoding);
  std::string piece;  // one block's text
  std::size_t skip = MarkLength(encoding);
  std::uint64_t done = 0;
  reports = 0;
  for (;;) {
    std::size_t got = 0;
    if (!read_block(got)) return false;
    if (got == 0) break;
    std::string_view chunk(block.get(), got);
    const std::size_t s = std::min(skip, chunk.size());
    chunk.remove_prefix(s);
    skip -= s;
    piece.clear();
    decoder.Feed(chunk, piece);
    utf8.append(piece);
    done += got;
    if (total > 0) {
      const int r = static_cast<int>(100.0 * static_cast<double>(done) /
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
  if (info) *info = ReadInfo{encoding, done};
  return true;
}

}  // namespace vigilog
