// The PNG encoder.
#include "charts/png_writer.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace vigilog::charts {
namespace {

void Put32(std::string& out, std::uint32_t v) {
  // Big-endian, as PNG lengths, CRCs and header fields require.
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

void Chunk(std::string& out, std::string_view type, std::string_view data) {
  // The length counts only the data; the CRC covers the type and the data but not the length.
  Put32(out, static_cast<std::uint32_t>(data.size()));
  std::string typed(type);
  typed += data;
  out += typed;
  Put32(out, Crc32(typed));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
std::string StoredZlib(std::string_view raw) {
  // The two-byte zlib header selecting deflate; read as a big-endian number it is a multiple of
  // 31, which zlib checks.
  std::string out = "\x78\x01";
  std::size_t at = 0;
  // The do-while gives empty input one final, empty block.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    // Block header byte: bit 0 flags the last block, and type 00 means stored.
    out += static_cast<char>(last ? 1 : 0);
    // LEN comes little-endian, then NLEN, its ones' complement; 300 bytes give 2C 01 D3 FE.
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out.append(raw.substr(at, n));
    at += n;
  } while (at < raw.size());
  // The stream ends with the Adler-32 of the uncompressed bytes, big-endian.
  Put32(out, Adler32(raw));
  return out;
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  // The table for the reflected polynomial is built once, on the first call.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Starting value and final inversion follow standard CRC-32; empty input gives 0.
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::string_view bytes) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char ch : bytes) {
    // 65521 is the largest prime below 65536, and reducing at each step keeps a and b below it, so
    // the shift loses no bits. The byte "a" (97) gives a = 98 and b = 98, hence 0x00620062.
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

std::string EncodePng(const Image& image) {
  const std::size_t w = image.width, h = image.height;
  // The palette, when the colours fit in one.
  std::unordered_map<Colour, std::uint8_t> index;
  std::string palette;
  // The scan stops at the 257th distinct colour, which clears the palette so the image falls back
  // to RGB.
  for (std::size_t i = 0; i < w * h && index.size() <= 256; ++i) {
    const Colour c = Rgb(image.rgb[i * 3], image.rgb[i * 3 + 1],
                         image.rgb[i * 3 + 2]);
    if (index.size() < 256 && !index.contains(c)) {
      index.emplace(c, static_cast<std::uint8_t>(index.size()));
      palette += static_cast<char>(Red(c));
      palette += static_cast<char>(Green(c));
      palette += static_cast<char>(Blue(c));
    } else if (!index.contains(c)) {
      index.clear();
      palette.clear();
      break;
    }
  }
  // An empty image also ends with an empty palette and is written as RGB.
  const bool indexed = !palette.empty();

  // Each row: filter type 0, then the pixels.
  std::string raw;
  // A 520 × 240 palette chart needs 240 × 521 = 125040 raw bytes, which fill two stored blocks.
  raw.reserve(h * (1 + w * (indexed ? 1 : 3)));
  for (std::size_t y = 0; y < h; ++y) {
    raw += '\0';
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t i = (y * w + x) * 3;
      if (indexed) {
        raw += static_cast<char>(
            index[Rgb(image.rgb[i], image.rgb[i + 1], image.rgb[i + 2])]);
      } else {
        // RGB rows copy each pixel's three bytes unchanged.
        raw.append(reinterpret_cast<const char*>(&image.rgb[i]), 3);
      }
    }
  }

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  Put32(header, static_cast<std::uint32_t>(w));
  Put32(header, static_cast<std::uint32_t>(h));
  header += '\x08';                   // bit depth
  // Colour type 3 is palette and 2 is truecolour, both at 8 bits.
  header += indexed ? '\x03' : '\x02';  // palette or RGB
  header += std::string(3, '\0');     // deflate, adaptive filters, no interlace
  Chunk(png, "IHDR", header);
  if (indexed) Chunk(png, "PLTE", palette);
  Chunk(png, "IDAT", StoredZlib(raw));
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace vigilog::charts
