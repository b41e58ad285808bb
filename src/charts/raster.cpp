// The rasteriser.
#include "charts/raster.h"

#include <algorithm>
#include <cmath>

#include "charts/chart_font_data.h"

namespace vigilog::charts {
namespace {

using font_data::Glyph;

const Glyph* GlyphOf(char32_t code) {
  // Linear search through the glyph table; nullptr when the font has no glyph for the code.
  for (const Glyph& g : font_data::kGlyphs)
    if (g.code == code) return &g;
  return nullptr;
}

// The code points of UTF-8 text; a broken sequence gives U+FFFD.
template <typename Each>
void ForEachCodePoint(std::string_view s, const Each& each) {
  // Lead bytes 110xxxxx, 1110xxxx and 11110xxx announce one, two or three continuation bytes; any
  // other non-ASCII lead byte gives U+FFFD.
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = s[i];
    std::size_t extra;
    char32_t c;
    if (b < 0x80) {
      extra = 0, c = b;
    } else if ((b >> 5) == 6) {
      extra = 1, c = b & 0x1F;
    } else if ((b >> 4) == 14) {
      extra = 2, c = b & 0x0F;
    } else if ((b >> 3) == 30) {
      extra = 3, c = b & 0x07;
    } else {
      each(U'\uFFFD');
      ++i;
      continue;
    }
    // The sequence needs all its bytes inside s, each of the form 10xxxxxx; C3 A9 gives (0x03 <<
    // 6) | 0x29 = U+00E9.
    bool ok = i + extra < s.size();
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      const unsigned char next = s[i + k];
      ok = (next >> 6) == 2;
      c = (c << 6) | (next & 0x3F);
    }
    if (!ok) {
      // A broken sequence consumes only its lead byte, so the bytes after it are read again as new
      // starts.
      each(U'\uFFFD');
      ++i;
      continue;
    }
    each(c);
    i += extra + 1;
  }
}

const Glyph& GlyphOrQuestion(char32_t c) {
  const Glyph* g = GlyphOf(c);
  // A code point without a glyph is drawn and measured as "?".
  return g ? *g : *GlyphOf(U'?');
}

class Canvas {
 public:
  explicit Canvas(Image& image) : image_(image) {}

  // Points outside the image are ignored, so callers need not clip.
  void Blend(int x, int y, Colour c, double opacity) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    std::uint8_t* p =
        &image_.rgb[(static_cast<std::size_t>(y) * image_.width + x) * 3];
    const int channel[3] = {Red(c), Green(c), Blue(c)};
    for (int k = 0; k < 3; ++k)
      p[k] = static_cast<std::uint8_t>(
          std::lround(p[k] + (channel[k] - p[k]) * opacity));
  }

  void Fill(double x, double y, double w, double h, Colour c, double opacity) {
    // Zero opacity or size draws nothing, which keeps the transparent click targets out of the
    // raster.
    if (opacity <= 0 || w <= 0 || h <= 0) return;
    const int x0 = static_cast<int>(std::lround(x));
    const int y0 = static_cast<int>(std::lround(y));
    // Edges are rounded, and a rectangle with positive size covers at least one pixel each way.
    const int x1 = std::max(x0 + 1, static_cast<int>(std::lround(x + w)));
    const int y1 = std::max(y0 + 1, static_cast<int>(std::lround(y + h)));
    for (int yy = std::max(0, y0); yy < std::min(y1, image_.height); ++yy)
      for (int xx = std::max(0, x0); xx < std::min(x1, image_.width); ++xx)
        Blend(xx, yy, c, opacity);
  }

  void Line(const LineItem& l) {
    const double length = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
    // One sample per unit of length, plus the end point, so the line has no gaps.
    const int steps = std::max(1, static_cast<int>(std::ceil(length)));
    const int thickness = std::max(1, static_cast<int>(std::lround(l.width)));
    for (int i = 0; i <= steps; ++i) {
      // The dash pattern follows the sample index: samples 0..4 of every 8 are drawn.
      if (l.dashed && i % 8 >= 5) continue;  // 5 on, 3 off, as in the SVG
      const double t = static_cast<double>(i) / steps;
      const int x = static_cast<int>(std::lround(l.x1 + (l.x2 - l.x1) * t));
      const int y = static_cast<int>(std::lround(l.y1 + (l.y2 - l.y1) * t));
      // A thick line grows across its direction.
      const bool steep = std::fabs(l.y2 - l.y1) > std::fabs(l.x2 - l.x1);
      for (int k = 0; k < thickness; ++k) {
        // Thickness is centred: 3 gives offsets -1, 0 and 1, while 2 gives 0 and 1.
        const int off = k - (thickness - 1) / 2;
        if (steep) {
          // Steep lines widen sideways, flat ones up and down.
          Blend(x + off, y, l.colour, 1);
        } else {
          Blend(x, y + off, l.colour, 1);
        }
      }
    }
  }

  void Dot(const DotItem& d) {
    const int r = static_cast<int>(std::ceil(d.radius));
    const int cx = static_cast<int>(std::lround(d.x));
    const int cy = static_cast<int>(std::lround(d.y));
    // The +0.5 rounds the disc: radius 1.5 fills a 3 × 3 square of 9 pixels, and radius 2.5 fills
    // 21 pixels, the 5 × 5 square without its corners.
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy <= d.radius * d.radius + 0.5)
          Blend(cx + dx, cy + dy, d.fill, 1);
  }

  void Text(const TextItem& t) {
    // Anchors shift the start by the measured width: half of it for middle, all of it for end.
    const int width = TextWidth(t.text) + (t.bold ? 1 : 0);
    double x = t.x;
    if (t.anchor == Anchor::kMiddle) x -= width / 2.0;
    if (t.anchor == Anchor::kEnd) x -= width;
    int pen = static_cast<int>(std::lround(x));
    // t.y is the baseline, and the glyph box starts kAscent rows above it.
    const int top = static_cast<int>(std::lround(t.y)) - font_data::kAscent;
    ForEachCodePoint(t.text, [&](char32_t c) {
      const Glyph& g = GlyphOrQuestion(c);
      // Each glyph row is a 16-bit mask whose top bit is the leftmost column.
      for (int row = 0; row < font_data::kHeight; ++row)
        for (int col = 0; col < 16; ++col)
          if (g.rows[row] & (0x8000u >> col)) {
            // Bold repeats each pixel one column to the right, and each glyph's advance grows by
            // one.
            Blend(pen + col, top + row, t.colour, 1);
            if (t.bold) Blend(pen + col + 1, top + row, t.colour, 1);
          }
      pen += g.advance + (t.bold ? 1 : 0);
    });
  }

 private:
  Image& image_;
};

}  // namespace

int TextWidth(std::string_view utf8) {
  int width = 0;
  // Sums the same advances Text uses, with "?" standing in for missing glyphs.
  ForEachCodePoint(utf8,
                   [&](char32_t c) { width += GlyphOrQuestion(c).advance; });
  return width;
}

Image Rasterise(const Scene& scene) {
  Image image;
  // Negative sizes become 0, giving an empty image.
  image.width = std::max(0, scene.width);
  image.height = std::max(0, scene.height);
  image.rgb.assign(static_cast<std::size_t>(image.width) * image.height * 3,
                   255);
  Canvas canvas(image);
  // Items are drawn by kind, not in scene order: rectangles, then lines, dots and texts, so text
  // always lands on top.
  for (const RectItem& r : scene.rects)
    canvas.Fill(r.x, r.y, r.w, r.h, r.fill, r.opacity);
  for (const LineItem& l : scene.lines) canvas.Line(l);
  for (const DotItem& d : scene.dots) canvas.Dot(d);
  for (const TextItem& t : scene.texts) canvas.Text(t);
  return image;
}

}  // namespace vigilog::charts
