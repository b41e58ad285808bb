// Encoding and buffered writing of generated lines.
#include "sink.h"

#include <cstring>

#include "text/cp1251.h"

namespace genlog {
namespace {

// Size at which Line writes the buffer to the file, so with a file the buffer holds about one
// block at a time.
constexpr std::size_t kBlock = 4 << 20;

// Checks eight bytes per step. The mask sets the high bit of each byte, so any byte at 0x80 or
// above fails the word. memcpy loads the word without needing alignment, and the second loop
// checks the last zero to seven bytes.
bool IsAscii(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ULL) return false;
  }
  for (; i < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// The seed is XORed with a fixed constant before it seeds rng_. The byte order mark goes through
// Append, so bytes() counts it and lines() does not; plain UTF-8 and CP1251 get none.
Sink::Sink(Encoding encoding, LineEnd line_end, std::FILE* file, std::uint64_t seed)
    : encoding_(encoding), line_end_(line_end), file_(file), rng_(seed ^ 0x5EED5EED5EEDULL) {
  // The buffer grows past kBlock only by the line that crosses it, and the extra 64 KiB lets such
  // a line fit without reallocating. In memory mode nothing is reserved and the whole text stays
  // in the buffer.
  if (file_) buffer_.reserve(kBlock + 64 * 1024);
  switch (encoding_) {
    case Encoding::kUtf8Bom:
      Append("\xEF\xBB\xBF");
      break;
    case Encoding::kUtf16Le:
      Append(std::string_view("\xFF\xFE", 2));
      break;
    case Encoding::kUtf16Be:
      Append(std::string_view("\xFE\xFF", 2));
      break;
    default:
      break;
  }
}

void Sink::Append(std::string_view encoded) {
  buffer_.append(encoded);
  bytes_ += encoded.size();
}

// Called only for the UTF-16 encodings; e.g. U+20AC gives AC 20 in UTF-16LE and 20 AC in UTF-16BE.
void Sink::AppendUnit(char16_t unit) {
  const char hi = static_cast<char>(unit >> 8);
  const char lo = static_cast<char>(unit & 0xFF);
  if (encoding_ == Encoding::kUtf16Le) {
    buffer_.push_back(lo);
    buffer_.push_back(hi);
  } else {
    buffer_.push_back(hi);
    buffer_.push_back(lo);
  }
  bytes_ += 2;
}

void Sink::AppendUtf16(std::string_view utf8) {
  // The generator's own texts are valid UTF-8; a stray byte still gives U+FFFD
  // rather than a misaligned file.
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    // A lead byte whose sequence would run past the end keeps U+FFFD with length 1, so each byte
    // of a truncated tail becomes its own U+FFFD.
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      // e.g. "é" is C3 A9: (0x03 << 6) | 0x29 = 0xE9.
      cp = ((b0 & 0x1Fu) << 6) | (utf8[i + 1] & 0x3F);
      len = 2;
    } else if ((b0 & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
      cp = ((b0 & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3F);
      len = 3;
    } else if ((b0 & 0xF8) == 0xF0 && i + 3 < utf8.size()) {
      cp = ((b0 & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) |
           (utf8[i + 3] & 0x3F);
      len = 4;
    }
    // e.g. U+1F600 becomes 0xF600 after the subtraction, which gives the pair 0xD800 + 0x3D =
    // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      AppendUnit(static_cast<char16_t>(0xD800 + (cp >> 10)));
      AppendUnit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      AppendUnit(static_cast<char16_t>(cp));
    }
    i += len;
  }
}

void Sink::Line(std::string_view utf8) {
  std::string_view end;
  switch (line_end_) {
    case LineEnd::kCrLf:
      end = "\r\n";
      break;
    case LineEnd::kLf:
      end = "\n";
      break;
    case LineEnd::kCr:
      end = "\r";
      break;
    case LineEnd::kMixed: {
      static constexpr std::string_view kEnds[] = {"\r\n", "\n", "\r"};
      end = kEnds[rng_.Below(3)];
      break;
    }
  }
  switch (encoding_) {
    case Encoding::kCp1251:
      // ASCII bytes are the same in CP1251, so only text with a byte at 0x80 or above is
      // converted.
      if (IsAscii(utf8)) {
        Append(utf8);
      } else {
        Append(vigilog::Utf8ToCp1251(utf8));
      }
      Append(end);
      break;
    case Encoding::kUtf8:
    case Encoding::kUtf8Bom:
      Append(utf8);
      Append(end);
      break;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      AppendUtf16(utf8);
      // The line end is encoded like the text, so in UTF-16 "\r\n" takes four bytes.
      AppendUtf16(end);
      break;
  }
  ++lines_;
  if (file_ && buffer_.size() >= kBlock) Flush();
}

// failed_ is sticky, so every call after a failed write or flush returns false. The buffer is
// cleared even after a short write, so those bytes are not retried.
bool Sink::Flush() {
  if (!file_) return !failed_;
  if (!buffer_.empty()) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  if (std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace genlog
