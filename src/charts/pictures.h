// The set of pictures of one player's charts, named for files: the time line
// first, then for each pair its HitPower and HitImpulse histograms.
#pragma once

#include <string>
#include <vector>

#include "charts/chart_layout.h"

namespace vigilog::charts {

struct Picture {
  std::string name;  // file name without extension
  Scene scene;
};

std::vector<Picture> PlayerPictures(const PlayerCharts& charts,
                                    const ChartColours& colours);

// The same pictures as SVG data addresses, for a web page of one file.
std::vector<std::string> PictureDataAddresses(const PlayerCharts& charts,
                                              const ChartColours& colours);

}  // namespace vigilog::charts
