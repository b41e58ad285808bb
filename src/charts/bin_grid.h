// The bins of a hit-distribution chart: equal widths, with the table's limit
// on a bin edge, so that a bin lies wholly at or below the limit or wholly
// above it and the bins above hold exactly the shots the table colours.
#pragma once

#include <cstddef>
#include <optional>

namespace vigilog::charts {

class BinGrid {
 public:
  BinGrid() = default;
  // A grid for values up to `max_value`. With a limit L > 0, 20 bins of
  // width L/20 lie below it and as many above as the values need (at least 2,
  // at most 40: the last one then also holds everything beyond). With L <= 0
  // one bin holds the values at or below it. Without a limit, 30 bins span
  // [0, max_value].
  static BinGrid Make(std::optional<double> limit, double max_value);

  std::size_t count() const { return count_; }
  double width() const { return width_; }
  const std::optional<double>& limit() const { return limit_; }
  // The first bin above the limit (count() without a limit).
  std::size_t first_over() const { return first_over_; }
  bool over(std::size_t bin) const { return limit_ && bin >= first_over_; }
  // Whether the last bin also holds every value beyond its upper edge.
  bool open_end() const { return open_end_; }

  // Bin i holds (Lower(i), Upper(i)]; the first one also what lies below.
  double Lower(std::size_t bin) const;
  double Upper(std::size_t bin) const;
  // The bin of a value: on the limit's side the table's rule puts it
  // (OverLimit), whatever rounding the division does.
  std::size_t BinOf(double value) const;

 private:
  double origin_ = 0;  // lower edge of bin 0
  double width_ = 1;
  std::size_t count_ = 0;
  std::size_t first_over_ = 0;
  std::optional<double> limit_;
  bool open_end_ = false;
};

}  // namespace vigilog::charts
