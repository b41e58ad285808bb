// A chart as a list of plain drawing items (bars, lines, dots, texts) in
// pixels: laid out once in the core and drawn by the SVG writer, the PNG
// rasteriser and the desktop program's widget alike.
#pragma once

#include <string>
#include <vector>

#include "settings/colour.h"

namespace vigilog::charts {

struct RectItem {
  double x, y, w, h;
  Colour fill;
  double opacity = 1;  // 0: an invisible target for clicks only
  int bin = -1;        // the bin a click on it selects; -1 for none
};

struct LineItem {
  double x1, y1, x2, y2;
  Colour colour;
  double width = 1;
  bool dashed = false;
};

struct DotItem {
  double x, y, radius;
  Colour fill;
};

enum class Anchor { kStart, kMiddle, kEnd };

// `y` is the text's baseline.
struct TextItem {
  double x, y;
  std::string text;  // UTF-8
  Colour colour;
  Anchor anchor = Anchor::kStart;
  bool bold = false;
};

// Items are drawn rects first, then lines, dots and texts, each in order.
struct Scene {
  int width = 0;
  int height = 0;
  std::vector<RectItem> rects;
  std::vector<LineItem> lines;
  std::vector<DotItem> dots;
  std::vector<TextItem> texts;
};

// Text size every writer uses, in pixels (the PNG font is made for it).
inline constexpr double kTextSize = 11;

}  // namespace vigilog::charts
