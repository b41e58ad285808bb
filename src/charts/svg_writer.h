// A scene as an SVG document (UTF-8), and as a data address for embedding it
// in a web page.
#pragma once

#include <string>
#include <string_view>

#include "charts/scene.h"

namespace vigilog::charts {

std::string SceneToSvg(const Scene& scene);

// "data:image/svg+xml;base64,..." of `svg`: plain ASCII, so the address
// survives a page written in any code page.
std::string SvgDataAddress(std::string_view svg);

}  // namespace vigilog::charts
