// The picture writers: the SVG text, the data address, the rasteriser and a
// PNG file a reader accepts (chunk CRCs, the zlib stream and its pixels).
#include <gtest/gtest.h>

#include <string>

#include "charts/chart_layout.h"
#include "charts/pictures.h"
#include "charts/png_writer.h"
#include "charts/raster.h"
#include "charts/svg_writer.h"

namespace vigilog::charts {
namespace {

// Reads four bytes from `at` as a big-endian unsigned number, the byte order of PNG chunk lengths,
// chunk CRCs and the zlib Adler-32.
std::uint32_t Get32(std::string_view s, std::size_t at) {
  return (std::uint32_t(std::uint8_t(s[at])) << 24) |
         (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(s[at + 2])) << 8) |
         std::uint32_t(std::uint8_t(s[at + 3]));
}

// A reader of the PNG files EncodePng writes: checks every chunk's CRC, the
// zlib header, the stored blocks and the Adler-32, and gives back the pixels.
Image ReadStoredPng(std::string_view png) {
  Image image;
  // The file must open with the eight-byte PNG signature.
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  std::string palette, zlib;
  int colour_type = -1;
  // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC. The CRC covers the
  // type and the data, which is why `typed` spans both.
  for (std::size_t at = 8; at < png.size();) {
    const std::uint32_t length = Get32(png, at);
    const std::string_view typed = png.substr(at + 4, 4 + length);
    EXPECT_EQ(Get32(png, at + 8 + length), Crc32(typed));
    const std::string_view type = typed.substr(0, 4);
    const std::string_view data = typed.substr(4);
    if (type == "IHDR") {
      image.width = int(Get32(data, 0));
      image.height = int(Get32(data, 4));
      // Bit depth must be 8. The next byte gives the colour type: 3 means palette, and anything
      // else is read as true colour.
      EXPECT_EQ(data[8], 8);
      colour_type = data[9];
    } else if (type == "PLTE") {
      palette = data;
    } else if (type == "IDAT") {
      // The data of every IDAT chunk is joined into one zlib stream.
      zlib += data;
    }
    // The 12 bytes are the length, type and CRC fields around the data.
    at += 12 + length;
  }
  // Read big-endian, the two zlib header bytes must form a multiple of 31.
  EXPECT_EQ((std::uint8_t(zlib[0]) * 256 + std::uint8_t(zlib[1])) % 31, 0);
  std::string raw;
  std::size_t at = 2;
  // Only stored blocks are read. The low bit of each block's first byte marks the last block. It
  // is followed by the little-endian length, that length's ones' complement, and then that many
  // raw bytes.
  for (bool last = false; !last;) {
    last = zlib[at] & 1;
    const std::size_t n = std::uint8_t(zlib[at + 1]) | std::uint8_t(zlib[at + 2]) << 8;
    const std::size_t n_complement =
        std::uint8_t(zlib[at + 3]) | std::uint8_t(zlib[at + 4]) << 8;
    EXPECT_EQ(n ^ 0xFFFF, n_complement);
    raw += zlib.substr(at + 5, n);
    at += 5 + n;
  }
  // The Adler-32 of the joined raw bytes follows the last block.
  EXPECT_EQ(Get32(zlib, at), Adler32(raw));
  // Each row is one filter byte followed by either one palette index or three RGB bytes per pixel.
  // For example, the 3 x 2 palette image gives 2 * (1 + 3) = 8 raw bytes.
  const std::size_t bytes = colour_type == 3 ? 1 : 3;
  EXPECT_EQ(raw.size(), std::size_t(image.height) * (1 + image.width * bytes));
  for (int y = 0; y < image.height; ++y) {
    const std::string_view row =
        std::string_view(raw).substr(y * (1 + image.width * bytes));
    // Filter type 0 means the row's bytes are the pixels as they stand.
    EXPECT_EQ(row[0], 0);
    for (int x = 0; x < image.width; ++x) {
      // Palette indices are expanded through the PLTE entries, three bytes each, so both kinds of
      // image read back as RGB.
      for (int k = 0; k < 3; ++k) {
        image.rgb.push_back(
            colour_type == 3
                ? palette[std::uint8_t(row[1 + x]) * 3 + k]
                : row[1 + x * 3 + k]);
      }
    }
  }
  return image;
}

TEST(PngWriter, ChecksumsOfKnownTexts) {
  // These are the standard check values of CRC-32 and Adler-32.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Adler32("Wikipedia"), 0x11E60398u);
}

TEST(PngWriter, PaletteAndTrueColourImagesReadBack) {
  // Six pixels in five colours are few enough for a palette.
  Image few{3, 2, {}};
  for (Colour c : {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255),
                   Rgb(1, 2, 3), Rgb(255, 0, 0), Rgb(9, 9, 9)})
    few.rgb.insert(few.rgb.end(), {std::uint8_t(Red(c)), std::uint8_t(Green(c)),
                                   std::uint8_t(Blue(c))});
  const std::string small = EncodePng(few);
  // Offset 8 + 8 + 9 is the IHDR colour-type byte. It comes after the signature, the chunk's
  // length and type, and then width, height and bit depth.
  EXPECT_EQ(small[8 + 8 + 9], 3);  // palette image
  EXPECT_EQ(ReadStoredPng(small).rgb, few.rgb);

  // 300 x 300 with more than 256 colours, and more than one stored block.
  Image many{300, 300, {}};
  // Every i below 90000 gives a different colour, far more than 256. The 300 * (1 + 900) = 270300
  // raw bytes exceed the 65535 that one stored block can hold.
  for (int i = 0; i < 300 * 300; ++i)
    many.rgb.insert(many.rgb.end(), {std::uint8_t(i), std::uint8_t(i >> 8),
                                     std::uint8_t(i >> 16)});
  const std::string big = EncodePng(many);
  EXPECT_EQ(big[8 + 8 + 9], 2);  // true colour
  EXPECT_EQ(ReadStoredPng(big).rgb, many.rgb);
}

TEST(Raster, RectsBlendDotsAndTexts) {
  Scene s;
  s.width = 40;
  s.height = 20;
  s.rects.push_back({0, 0, 40, 20, Rgb(255, 255, 255)});
  s.rects.push_back({2, 2, 4, 4, Rgb(0, 0, 0), 0.5});
  s.rects.push_back({10, 2, 4, 4, Rgb(0, 0, 0), 0});  // a click target only
  s.lines.push_back({0, 19, 39, 19, Rgb(255, 0, 0)});
  s.dots.push_back({30, 5, 2, Rgb(0, 0, 255)});
  const Image image = Rasterise(s);
  // Half-opaque black over white gives 255 * 0.5, which rounds to 128. The rect covers 2 to 5, so
  // (6, 6) stays white.
  EXPECT_EQ(image.At(3, 3), Rgb(128, 128, 128));
  EXPECT_EQ(image.At(6, 6), Rgb(255, 255, 255));
  // The zero-opacity rect paints nothing.
  EXPECT_EQ(image.At(11, 3), Rgb(255, 255, 255));
  EXPECT_EQ(image.At(20, 19), Rgb(255, 0, 0));
  EXPECT_EQ(image.At(30, 5), Rgb(0, 0, 255));
  // The radius-2 dot colours its centre but not (30, 9), four pixels away.
  EXPECT_EQ(image.At(30, 9), Rgb(255, 255, 255));

  // Cyrillic has glyphs; a broken sequence and an unknown letter draw "?".
  EXPECT_GT(TextWidth("Выстрелы"), TextWidth("Вы"));
  // A lone 0xFF byte draws one "?", and a truncated two-byte sequence draws one "?" per byte.
  EXPECT_EQ(TextWidth("\xFF"), TextWidth("?"));
  EXPECT_EQ(TextWidth("\xE2\x82"), TextWidth("??"));
  EXPECT_EQ(TextWidth("龍"), TextWidth("?"));
  Scene text;
  text.width = 60;
  text.height = 16;
  text.texts.push_back({30, 12, "Ж 1", Rgb(0, 0, 0), Anchor::kMiddle});
  const Image drawn = Rasterise(text);
  int ink = 0, left_of_middle = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 60; ++x)
      if (drawn.At(x, y) == Rgb(0, 0, 0)) {
        ++ink;
        left_of_middle += x < 30;
      }
  EXPECT_GT(ink, 10);
  // Ink on both sides of x = 30 shows that the middle anchor centres the text instead of starting
  // it there.
  EXPECT_GT(left_of_middle, 0);  // centred on x = 30
  EXPECT_LT(left_of_middle, ink);
}

TEST(SvgWriter, EscapesTextsAndSkipsClickTargets) {
  Scene s;
  s.width = 100;
  s.height = 50;
  s.rects.push_back({0, 0, 10, 10, Rgb(255, 0, 0), 0.35});
  // An opacity of 0 together with a bin index marks a click target, which the SVG leaves out.
  s.rects.push_back({0, 0, 10, 10, Rgb(0, 0, 0), 0, 3});
  s.lines.push_back({1, 2, 3, 4, Rgb(0, 0, 255), 2, true});
  // The control byte is dropped, and the markup signs and quotes become entities.
  s.texts.push_back({5, 6, "<a&b> \"Ж\"\x01", Rgb(0, 0, 0), Anchor::kEnd, true});
  const std::string svg = SceneToSvg(s);
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" "
                     "fill=\"#ff0000\" fill-opacity=\"0.35\"/>"),
            std::string::npos);
  EXPECT_EQ(svg.find("#000000\"/>"), std::string::npos);  // the target
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
  EXPECT_NE(svg.find(">&lt;a&amp;b&gt; &quot;Ж&quot; </text>"),
            std::string::npos);
  EXPECT_NE(svg.find("text-anchor=\"end\" font-weight=\"bold\""),
            std::string::npos);
}

TEST(SvgWriter, DataAddressIsBase64) {
  // "Man", "Ma" and "M" cover the three base64 tail cases: no padding, one "=" and two "=".
  EXPECT_EQ(SvgDataAddress("Man"), "data:image/svg+xml;base64,TWFu");
  EXPECT_EQ(SvgDataAddress("Ma"), "data:image/svg+xml;base64,TWE=");
  EXPECT_EQ(SvgDataAddress("M"), "data:image/svg+xml;base64,TQ==");
  EXPECT_EQ(SvgDataAddress(""), "data:image/svg+xml;base64,");
}

TEST(ChartLayout, TitleAndLimitLineAndSafeNames) {
  PairChart pair;
  pair.weapon = "mp_wpn_ak74";
  pair.ap_key = "0.10";
  pair.shots = 40;
  pair.hit_power.bins = BinGrid::Make(0.5, 1);
  pair.hit_power.mine.assign(pair.hit_power.bins.count(), 0);
  pair.hit_power.others.assign(pair.hit_power.bins.count(), 0);
  pair.hit_power.lines.assign(pair.hit_power.bins.count(), {});
  pair.hit_power.mine[5] = 30;
  pair.hit_power.mine[25] = 10;
  // The counts are set by hand: 10 over out of 40 values gives the title's 25.0 %.
  pair.hit_power.values = 40;
  pair.hit_power.over = 10;
  pair.common_impulse = "120.00";
  pair.common_impulse_count = 7;
  EXPECT_EQ(PairTitle(pair, false),
            "mp_wpn_ak74 · AP 0.10: 40 выстр., выше предела 25.0 %, частый "
            "импульс 120.00 ×7");
  ChartColours colours;
  colours.over_limit = Rgb(200, 0, 0);
  const Scene s = HistogramScene(pair, Measure::kHitPower, false, colours);
  std::size_t over_bars = 0, targets = 0;
  for (const RectItem& r : s.rects) {
    over_bars += r.opacity > 0 && r.fill == colours.over_limit;
    targets += r.bin >= 0;
  }
  // Of the two filled bins, only one is drawn in the over-limit colour. Every bin, filled or not,
  // gets one click target.
  EXPECT_EQ(over_bars, 1u);
  EXPECT_EQ(targets, pair.hit_power.bins.count());
  bool limit_line = false;
  for (const LineItem& l : s.lines) limit_line |= l.colour == colours.over_limit;
  EXPECT_TRUE(limit_line);

  pair.weapon = "../wpn/x y";
  // Index 0 becomes "01". Slashes and spaces in the weapon become underscores, while dots stay.
  EXPECT_EQ(PictureName(0, pair, Measure::kHitImpulse),
            "01_.._wpn_x_y_0.10_hit_impulse");
}

}  // namespace
}  // namespace vigilog::charts
