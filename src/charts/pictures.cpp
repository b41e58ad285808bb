// The picture set of a player.
#include "charts/pictures.h"

#include "charts/svg_writer.h"

namespace vigilog::charts {

std::vector<Picture> PlayerPictures(const PlayerCharts& charts,
                                    const ChartColours& colours) {
  std::vector<Picture> pictures;
  // A player without pairs gets no pictures at all, not even the time line.
  if (charts.pairs.empty()) return pictures;
  // The time line comes first, and its name "00_time_line" sorts before the pair pictures, which
  // are numbered from 01.
  pictures.push_back({"00_time_line", TimeLineScene(charts, colours)});
  for (std::size_t i = 0; i < charts.pairs.size(); ++i) {
    const PairChart& pair = charts.pairs[i];
    for (Measure m : {Measure::kHitPower, Measure::kHitImpulse}) {
      const Distribution& d =
          m == Measure::kHitPower ? pair.hit_power : pair.hit_impulse;
      // A distribution with no numbered value gets no histogram, so a pair yields zero, one or two
      // pictures.
      if (d.values == 0) continue;  // a layout without the value
      pictures.push_back({PictureName(i, pair, m),
                          HistogramScene(pair, m, charts.impulse_is_distance,
                                         colours)});
    }
  }
  return pictures;
}

std::vector<std::string> PictureDataAddresses(const PlayerCharts& charts,
                                              const ChartColours& colours) {
  std::vector<std::string> addresses;
  // The pictures are built afresh and each scene becomes an SVG data address, in the same order
  // PlayerPictures returns them.
  for (const Picture& p : PlayerPictures(charts, colours))
    addresses.push_back(SvgDataAddress(SceneToSvg(p.scene)));
  return addresses;
}

}  // namespace vigilog::charts
