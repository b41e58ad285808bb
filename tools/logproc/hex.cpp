// Lower-case hexadecimal encoding and strict decoding.
#include "hex.h"

namespace logproc {

// Writes the high nibble first, e.g. 0x3C appends "3c". out is appended to, never cleared.
void AppendHex(const unsigned char* bytes, std::size_t size, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
}

std::string ToHex(const unsigned char* bytes, std::size_t size) {
  std::string out;
  out.reserve(size * 2);
  AppendHex(bytes, size, out);
  return out;
}

namespace {
// An upper-case digit gives -1 like any other character.
int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

bool FromHex(std::string_view hex, std::vector<unsigned char>& out) {
  // An odd length fails before out is touched; a bad digit later leaves out holding the bytes
  // decoded so far.
  if (hex.size() % 2 != 0) return false;
  out.clear();
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = Nibble(hex[i]);
    const int lo = Nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<unsigned char>(hi << 4 | lo));
  }
  return true;
}

}  // namespace logproc
