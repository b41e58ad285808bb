// Bin grids with the limit on an edge.
#include "charts/bin_grid.h"

#include <algorithm>
#include <cmath>

#include "shots/shot_rules.h"

namespace vigilog::charts {
namespace {

constexpr std::size_t kBinsBelowLimit = 20;
constexpr std::size_t kMinBinsAbove = 2;
constexpr std::size_t kMaxBinsAbove = 40;
constexpr std::size_t kBinsWithoutLimit = 30;

// Index of the right-closed bin of width `width` from `origin` holding
// `value`, clamped to [first, last].
std::size_t ClampedBin(double value, double origin, double width,
                       std::size_t first, std::size_t last) {
  const double steps = std::ceil((value - origin) / width) - 1;
  if (!(steps > 0)) return first;  // NaN and values at the origin too
  const double bin = static_cast<double>(first) + steps;
  return bin >= static_cast<double>(last) ? last
                                          : static_cast<std::size_t>(bin);
}

}  // namespace

BinGrid BinGrid::Make(std::optional<double> limit, double max_value) {
  BinGrid g;
  g.limit_ = limit;
  if (!limit) {
    g.origin_ = 0;
    g.width_ = max_value > 0 ? max_value / kBinsWithoutLimit : 1;
    g.count_ = kBinsWithoutLimit;
    g.first_over_ = g.count_;
    return g;
  }
  const double l = *limit;
  std::size_t below;
  if (l > 0) {
    below = kBinsBelowLimit;
    g.width_ = l / kBinsBelowLimit;
  } else {
    below = 1;
    g.width_ = max_value > l ? (max_value - l) / kBinsWithoutLimit : 1;
  }
  // Exactly 0 below a positive limit, whatever the rounding of the width.
  g.origin_ = l > 0 ? 0.0 : l - static_cast<double>(below) * g.width_;
  std::size_t above = kMinBinsAbove;
  if (max_value > l) {
    // A maximum on a bin edge needs no bin beyond it, whatever the rounding.
    const double needed = std::ceil((max_value - l) / g.width_ - 1e-9);
    above = needed > kMaxBinsAbove
                ? kMaxBinsAbove
                : std::max(kMinBinsAbove, static_cast<std::size_t>(needed));
    g.open_end_ = needed > kMaxBinsAbove;
  }
  g.first_over_ = below;
  g.count_ = below + above;
  return g;
}

double BinGrid::Lower(std::size_t bin) const {
  if (limit_ && bin >= first_over_)
    return *limit_ + static_cast<double>(bin - first_over_) * width_;
  return origin_ + static_cast<double>(bin) * width_;
}

double BinGrid::Upper(std::size_t bin) const {
  // The bin below the limit ends exactly on it, whatever the rounding.
  if (limit_ && bin + 1 == first_over_) return *limit_;
  return Lower(bin) + width_;
}

std::size_t BinGrid::BinOf(double value) const {
  if (!limit_) return ClampedBin(value, origin_, width_, 0, count_ - 1);
  if (shots::OverLimit(value, *limit_))
    return ClampedBin(value, *limit_, width_, first_over_, count_ - 1);
  return ClampedBin(value, origin_, width_, 0, first_over_ - 1);
}

}  // namespace vigilog::charts
