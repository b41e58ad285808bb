// 24-bit RGB colours as the core passes them around.
#pragma once

#include <cstdint>

namespace vigilog {

// 0x00RRGGBB. kDefaultColour means "the widget's own default" (no colour set).
using Colour = std::uint32_t;
inline constexpr Colour kDefaultColour = 0xFFFFFFFFu;

constexpr Colour Rgb(int r, int g, int b) {
  return (static_cast<Colour>(r & 0xFF) << 16) | (static_cast<Colour>(g & 0xFF) << 8) |
         static_cast<Colour>(b & 0xFF);
}
constexpr int Red(Colour c) { return (c >> 16) & 0xFF; }
constexpr int Green(Colour c) { return (c >> 8) & 0xFF; }
constexpr int Blue(Colour c) { return c & 0xFF; }

}  // namespace vigilog
