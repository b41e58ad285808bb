// Layout of the histogram and time-line pictures.
#include "charts/chart_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace vigilog::charts {
namespace {

// Only these fixed colours belong to the pictures themselves; the over-limit and listed-impulse
// colours come in through ChartColours.
constexpr Colour kBarColour = Rgb(70, 110, 170);
constexpr Colour kBackgroundColour = Rgb(120, 120, 120);
// The other players' bars are drawn at this opacity behind the player's, so both stay visible
// where they overlap; over white, grey 120 blends to about 208.
constexpr double kBackgroundOpacity = 0.35;
constexpr Colour kAxisColour = Rgb(90, 90, 90);
constexpr Colour kTextColour = Rgb(0, 0, 0);
constexpr Colour kFaintTextColour = Rgb(100, 100, 100);
constexpr Colour kPaperColour = Rgb(255, 255, 255);

// Picture sizes in scene units; each plot box below is inset from them by fixed margins that leave
// room for titles and axis labels.
constexpr int kHistogramWidth = 520;
constexpr int kHistogramHeight = 240;
constexpr int kTimeLineWidth = 1060;
constexpr int kTimeLineHeight = 220;

// A number as "0.65": the point whatever the locale.
std::string Number(double value, int decimals) {
  // std::to_chars with a fixed format ignores the locale, so 0.654 with two decimals prints as
  // 0.65 and never with a comma.
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value,
                               std::chars_format::fixed, decimals);
  // r.ptr marks the end of the written characters; the buffer holds no terminating null.
  return std::string(buffer, r.ptr);
}

// Two decimals for small numbers, fewer for big ones.
std::string AxisNumber(double value) {
  // Decimals shrink as the magnitude grows: 0.654 gives 0.65, 12.34 gives 12.3 and 123.4 gives
  // 123.
  const double a = std::fabs(value);
  return Number(value, a >= 100 ? 0 : a >= 10 ? 1 : 2);
}

std::string Percent(std::size_t part, std::size_t whole) {
  // An empty whole gives 0 % instead of dividing by zero; otherwise 3 of 8 gives 37.5 %.
  if (whole == 0) return "0 %";
  return Number(100.0 * static_cast<double>(part) / static_cast<double>(whole),
                1) +
         " %";
}

// Every scene starts with a white rectangle over its whole area, so later items are drawn on an
// opaque ground.
Scene Paper(int width, int height) {
  Scene s;
  s.width = width;
  s.height = height;
  s.rects.push_back({0, 0, double(width), double(height), kPaperColour});
  return s;
}

std::string MeasureName(Measure measure, bool impulse_is_distance) {
  // When the impulse column holds distances, its histogram is titled as a distance.
  if (measure == Measure::kHitPower) return "HitPower";
  return impulse_is_distance ? "дистанция" : "HitImpulse";
}

}  // namespace

std::string PairName(const PairChart& chart) {
  // The ammunition key is appended only when present, giving "weapon · AP key".
  std::string name = chart.weapon;
  if (!chart.ap_key.empty()) name += " · AP " + chart.ap_key;
  return name;
}

std::string PairFigures(const PairChart& chart, bool impulse_is_distance) {
  std::string figures = std::to_string(chart.shots) + " выстр.";
  // With a HitPower limit the figures give the share of numbered hit powers above it. Without one,
  // the branches name why there is no limit, in this order: not checked or not assessed,
  // ammunition missing from the table, then a limit that is not a number.
  if (chart.hit_power.bins.limit())
    figures += ", выше предела " +
               Percent(chart.hit_power.over, chart.hit_power.values);
  else if (chart.unchecked || !chart.assessed)
    figures += ", не проверяется";
  else if (chart.unknown_ammunition)
    figures += ", патронов нет в таблице";
  else
    figures += ", предел не число";
  // The most repeated impulse is appended with its repeat count after a "×", and it is worded as a
  // distance when the impulse column holds distances.
  if (!chart.common_impulse.empty())
    figures += std::string(impulse_is_distance ? ", частая дистанция "
                                               : ", частый импульс ") +
               chart.common_impulse + " ×" +
               std::to_string(chart.common_impulse_count);
  return figures;
}

std::string PairTitle(const PairChart& chart, bool impulse_is_distance) {
  // Name and figures joined by a colon.
  return PairName(chart) + ": " + PairFigures(chart, impulse_is_distance);
}

Scene HistogramScene(const PairChart& chart, Measure measure,
                     bool impulse_is_distance, const ChartColours& colours) {
  // The measure picks which of the pair's two distributions is drawn; everything below reads only
  // d.
  const Distribution& d =
      measure == Measure::kHitPower ? chart.hit_power : chart.hit_impulse;
  Scene s = Paper(kHistogramWidth, kHistogramHeight);
  // Plot box: 48..508 across and 50..204 down, with room above for the two title lines and below
  // for the axis labels.
  const double left = 48, right = kHistogramWidth - 12.0;
  const double top = 50, bottom = kHistogramHeight - 36.0;
  std::string name = PairName(chart) + " — " +
                     MeasureName(measure, impulse_is_distance);
  // With a limit, the title also gives the raw count over it out of all numbered values.
  if (d.bins.limit())
    name += ": выше предела " + std::to_string(d.over) + " из " +
            std::to_string(d.values);
  s.texts.push_back({8, 16, name, kTextColour, Anchor::kStart, true});
  s.texts.push_back(
      {8, 32, PairFigures(chart, impulse_is_distance), kTextColour});

  const std::size_t bins = d.bins.count();
  // A grid without bins yields only the titles.
  if (bins == 0) return s;
  double mine_total = 0, others_total = 0;
  for (std::size_t i = 0; i < bins; ++i) {
    mine_total += d.mine[i];
    others_total += d.others[i];
  }
  // scale shrinks the others' counts so their total equals the player's: 40 own shots against 400
  // others give 0.1, so a bin of 50 others is drawn as 5. With no others, scale is 0 and no
  // background bars appear.
  const double scale = others_total > 0 ? mine_total / others_total : 0;
  // peak starts at 1 so the heights below never divide by zero. It is the tallest of the player's
  // bars and the scaled background bars, so both share one vertical scale.
  double peak = 1;
  for (std::size_t i = 0; i < bins; ++i)
    peak = std::max({peak, double(d.mine[i]), d.others[i] * scale});

  // With 20 bins, each is 460 / 20 = 23 units wide.
  const double bin_width = (right - left) / static_cast<double>(bins);
  const double height = bottom - top;
  for (std::size_t i = 0; i < bins; ++i) {
    const double x = left + bin_width * static_cast<double>(i);
    const double h_others = height * d.others[i] * scale / peak;
    // Background bars span the full bin width; the player's bar is inset by 15% on each side so
    // the grey shows around it.
    if (h_others > 0)
      s.rects.push_back({x, bottom - h_others, bin_width, h_others,
                         kBackgroundColour, kBackgroundOpacity});
    const double h_mine = height * d.mine[i] / peak;
    // A bin with at least one own shot gets a bar at least 1 unit high, however large the peak. It
    // takes the over-limit colour when the grid counts that bin as over the limit.
    if (d.mine[i] > 0)
      s.rects.push_back({x + bin_width * 0.15, bottom - std::max(h_mine, 1.0),
                         bin_width * 0.7, std::max(h_mine, 1.0),
                         d.bins.over(i) ? colours.over_limit : kBarColour});
    // A transparent full-height rectangle carrying the bin index serves as the bin's click target;
    // with opacity 0 the rasteriser draws nothing for it.
    s.rects.push_back({x, top, bin_width, height, kPaperColour, 0,
                       static_cast<int>(i)});
  }

  // Axes: counts on the left, the values at the ends and at the limit.
  s.lines.push_back({left, bottom, right, bottom, kAxisColour});
  s.lines.push_back({left, top, left, bottom, kAxisColour});
  // The top of the count axis is labelled with the rounded peak, the bottom with 0.
  s.texts.push_back({left - 4, top + 8, std::to_string(std::lround(peak)),
                     kFaintTextColour, Anchor::kEnd});
  s.texts.push_back({left - 4, bottom, "0", kFaintTextColour, Anchor::kEnd});
  // The limit's label wins over an end label it would run into.
  const double limit_x =
      left + bin_width * static_cast<double>(d.bins.first_over());
  constexpr double kLabelRoom = 70;
  // When there is a limit, an end label is dropped if the limit line lies within 70 units of that
  // end, because both labels are centred and would overlap. Without a limit, both end labels are
  // kept.
  if (!d.bins.limit() || limit_x - left > kLabelRoom)
    s.texts.push_back({left, bottom + 14, AxisNumber(d.bins.Lower(0)),
                       kFaintTextColour, Anchor::kMiddle});
  std::string end_label = AxisNumber(d.bins.Upper(bins - 1));
  // An open last bin has no upper bound to show, so the right end reads as "at least" its lower
  // bound.
  if (d.bins.open_end()) end_label = "≥" + AxisNumber(d.bins.Lower(bins - 1));
  if (!d.bins.limit() || right - limit_x > kLabelRoom)
    s.texts.push_back({right, bottom + 14, end_label, kFaintTextColour,
                       Anchor::kMiddle});
  if (d.bins.limit()) {
    const double x = limit_x;
    // The dashed limit line, 2 units wide, starts 4 units above the plot so it stands clear of the
    // bars.
    s.lines.push_back({x, top - 4, x, bottom, colours.over_limit, 2, true});
    s.texts.push_back({x, bottom + 14, "предел " + AxisNumber(*d.bins.limit()),
                       colours.over_limit, Anchor::kMiddle});
  }
  s.texts.push_back({(left + right) / 2, bottom + 30,
                     "серым: остальные игроки (в масштабе)", kFaintTextColour,
                     Anchor::kMiddle});
  return s;
}

Scene TimeLineScene(const PlayerCharts& charts, const ChartColours& colours) {
  Scene s = Paper(kTimeLineWidth, kTimeLineHeight);
  // Plot box: 48..1048 across and 40..190 down, 150 units high.
  const double left = 48, right = kTimeLineWidth - 12.0;
  const double top = 40, bottom = kTimeLineHeight - 30.0;
  s.texts.push_back({8, 16,
                     "Выстрелы по ходу лога: " +
                         std::to_string(charts.time_line.size()) +
                         " с пределом, отмечено " +
                         std::to_string(charts.marked),
                     kTextColour, Anchor::kStart, true});
  s.texts.push_back({right, 16, "HitPower / предел", kFaintTextColour,
                     Anchor::kEnd});
  // y_max is the largest ratio, kept between 1.5 and 3, so the limit line at 1 always lies inside
  // the plot.
  double y_max = 1.5;
  for (const TimePoint& p : charts.time_line) y_max = std::max(y_max, p.y);
  y_max = std::min(y_max, 3.0);  // higher points sit on the top edge
  const double height = bottom - top;
  auto y_of = [&](double v) {
    // Values are clamped to 0..y_max before scaling. With y_max 1.5, the limit 1 lands at 190 -
    // 150 / 1.5 = 90, and a ratio of 5 sits on the top edge at 40.
    return bottom - height * std::clamp(v, 0.0, y_max) / y_max;
  };
  s.lines.push_back({left, bottom, right, bottom, kAxisColour});
  s.lines.push_back({left, top, left, bottom, kAxisColour});
  // The dashed line at ratio 1 marks the limit in the over-limit colour.
  s.lines.push_back({left, y_of(1), right, y_of(1), colours.over_limit, 1.5,
                     true});
  s.texts.push_back({left - 4, y_of(1) + 4, "1", colours.over_limit,
                     Anchor::kEnd});
  s.texts.push_back({left - 4, bottom, "0", kFaintTextColour, Anchor::kEnd});
  s.texts.push_back({left - 4, top + 8, Number(y_max, 1), kFaintTextColour,
                     Anchor::kEnd});
  s.texts.push_back({left, bottom + 16, "начало лога", kFaintTextColour});
  s.texts.push_back({right, bottom + 16, "конец лога", kFaintTextColour,
                     Anchor::kEnd});
  // Unmarked shots first, so that a marked one is never hidden under them;
  // one dot per pixel and colour, so that a busy player's picture stays small.
  std::unordered_set<std::uint64_t> taken;
  // Pass 0 draws unmarked points and pass 1 marked ones, so the marked dots come later and lie on
  // top.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TimePoint& p : charts.time_line) {
      if ((p.mark != PointMark::kNone) != (pass == 1)) continue;
      const double x = left + (right - left) * p.x;
      const double y = y_of(p.y);
      // The key packs the mark above bit 48, the rounded x in bits 24..47 and the rounded y below.
      // For p.x in 0..1, x stays within 48..1048 and y within 40..190, so the fields do not
      // overlap. Points of different marks at one pixel get separate keys, so both are drawn.
      const std::uint64_t pixel =
          (static_cast<std::uint64_t>(p.mark) << 48) |
          (static_cast<std::uint64_t>(std::lround(x)) << 24) |
          static_cast<std::uint64_t>(std::lround(y));
      // A later point with the same key is dropped.
      if (!taken.insert(pixel).second) continue;
      // Over-limit points take the over-limit colour, listed impulses their own colour, and
      // unmarked points the bar colour.
      const Colour c = p.mark == PointMark::kOverLimit ? colours.over_limit
                       : p.mark == PointMark::kListedImpulse
                           ? colours.listed_impulse
                           : kBarColour;
      // Marked dots have radius 2.5, unmarked ones 1.5.
      s.dots.push_back({x, y, pass ? 2.5 : 1.5, c});
    }
  }
  return s;
}

std::string PictureName(std::size_t pair_index, const PairChart& chart,
                        Measure measure) {
  // Indices count from 1 with two digits, so index 0 gives "01" and index 9 gives "10", leaving
  // "00" to the time line.
  std::string name = (pair_index < 9 ? "0" : "") +
                     std::to_string(pair_index + 1) + "_" + chart.weapon;
  if (!chart.ap_key.empty()) name += "_" + chart.ap_key;
  name += measure == Measure::kHitPower ? "_hit_power" : "_hit_impulse";
  // Each byte outside the allowed set becomes "_", so a two-byte UTF-8 letter turns into "__".
  // Where char is signed, such bytes are negative and fail every range test.
  for (char& c : name) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                      c == '_';
    if (!keep) c = '_';
  }
  return name;
}

}  // namespace vigilog::charts
