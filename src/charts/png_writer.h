// PNG files of images, written without a compression library: the pixels go
// into stored (uncompressed) deflate blocks, as a palette image when the
// picture has at most 256 colours, so a chart costs a byte a pixel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "charts/raster.h"

namespace vigilog::charts {

std::string EncodePng(const Image& image);

// CRC-32 (as PNG chunks and zip use it) and Adler-32 (zlib streams).
std::uint32_t Crc32(std::string_view bytes);
std::uint32_t Adler32(std::string_view bytes);

}  // namespace vigilog::charts
