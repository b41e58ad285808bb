// The pieces of the log decoder that the reading pass shares with the
// whole-buffer decoder: the UTF-8 validator, Windows-1251 tables and the
// streaming decoder of marked encodings. Internal to log/.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "log/decode.h"
#include "text/cp1251.h"

namespace vigilog::detail {

inline constexpr std::size_t kBlock = std::size_t{4} << 20;

inline std::size_t MarkLength(LogEncoding e) {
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
        // Plain ASCII runs, eight bytes at a time.
        while (i + 8 <= n) {
          std::uint64_t w;
          std::memcpy(&w, p + i, 8);
          if (w & 0x8080808080808080ull) break;
          i += 8;
        }
        if (i >= n) break;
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

inline const Cp1251Table& Cp1251Codes() {
  static const Cp1251Table table;
  return table;
}

// Bytes of Windows-1251 whose character takes three bytes in UTF-8 (all
// other high bytes take two).
inline bool Cp1251TakesThree(unsigned char c) {
  return (Cp1251Codes().code[c] >> 24) == 3;
}

// Decodes Windows-1251 into [out, out_end) and returns how many input bytes
// were decoded; it stops early only when the room runs out.
inline std::size_t DecodeCp1251Into(const unsigned char* in, std::size_t n, char*& out,
                             char* out_end) {
  const Cp1251Table& t = Cp1251Codes();
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n && out_end - out >= 8) {
      std::uint64_t w;
      std::memcpy(&w, in + i, 8);
      if ((w & 0x8080808080808080ull) == 0) {
        std::memcpy(out, &w, 8);
        out += 8;
        i += 8;
        continue;
      }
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

}  // namespace vigilog::detail
