// A small rasteriser for scenes: filled rectangles with opacity, straight
// lines, round dots and texts in a built-in bitmap font, without smoothing.
// It lets the CLI write PNG pictures without a graphics library.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "charts/scene.h"

namespace vigilog::charts {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // row-major, three bytes a pixel

  Colour At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return Rgb(rgb[i], rgb[i + 1], rgb[i + 2]);
  }
};

Image Rasterise(const Scene& scene);

// The width in pixels the built-in font gives `utf8`.
int TextWidth(std::string_view utf8);

}  // namespace vigilog::charts
