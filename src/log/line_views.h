// LineViews: a list of views of lines of one decoded text, four bytes each.
//
// The loading pass keeps millions of kill, session and chat lines; as
// std::string_view they took 16 bytes each (150 MB on a 1 GiB log). Each of
// those views starts somewhere in a line and runs to its line end, so where
// it starts is enough: the end is found again, on reading, at the first CR or
// LF after the start. A list therefore keeps the low 32 bits of each start
// (starts only grow along a list; `wraps_` notes the entries at which they
// pass each 4 GiB), and only the views that do not end at a line end (the
// text's last line, or one that was cut short) keep their length, apart.
//
// A view that is not in the text, or one that starts before the view before
// it, turns the list into plain views (`wide_`), so that any list of views
// can be kept, as before, only without the saving.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "log/index_iterator.h"

namespace vigilog {

class LineViews {
 public:
  using const_iterator = IndexIterator<LineViews>;
  using iterator = const_iterator;
  using value_type = std::string_view;
  using size_type = std::size_t;

  LineViews() = default;
  // A list of views into `text`: a text that is only ever appended to, and
  // whose bytes never move while the list lives (or see Rebase).
  explicit LineViews(std::string_view text) : base_(text.data()), limit_(text.data() + text.size()) {}
  LineViews(std::initializer_list<std::string_view> views) { for (auto v : views) push_back(v); }
  template <typename It>
  LineViews(It first, It last) { assign(first, last); }

  std::size_t size() const { return wide_mode_ ? wide_.size() : starts_.size(); }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  std::string_view front() const { return (*this)[0]; }
  std::string_view back() const { return (*this)[size() - 1]; }

  std::string_view operator[](std::size_t i) const {
    if (wide_mode_) return wide_[i];
    const char* start = base_ + Start(i);
    if (!odd_.empty()) {
      const auto at = FirstOddFrom(i);
      if (at != odd_.end() && at->index == i) return {start, at->length};
    }
    return {start, LineLength(start)};
  }

  // The text the views point into: grows with the text (the follower
  // appends in place); empty for a list of plain views.
  void SetText(std::string_view text) {
    if (wide_mode_) return;
    if (starts_.empty() || base_ == text.data()) {
      base_ = text.data();
      limit_ = text.data() + text.size();
    } else {
      Widen();
    }
  }
  bool SharesTextWith(const LineViews& other) const {
    return !wide_mode_ && !other.wide_mode_ && base_ != nullptr && base_ == other.base_;
  }

  void push_back(std::string_view v) {
    if (!wide_mode_) {
      if (Fits(v)) {
        PushStart(static_cast<std::uint64_t>(v.data() - base_), v);
        return;
      }
      Widen();
    }
    wide_.push_back(v);
  }
  // As push_back, for a view the caller knows to run to its line end or to
  // the end of the text, as the line classifier's do.
  void push_back_line(std::string_view v) {
    if (!wide_mode_ && Fits(v)) {
      const char* end = v.data() + v.size();
      if (end == limit_ || (*end != '\n' && *end != '\r')) odd_.push_back({starts_.size(), v.size()});
      Append(static_cast<std::uint64_t>(v.data() - base_));
      return;
    }
    push_back(v);
  }
  void pop_back() {
    if (wide_mode_) {
      wide_.pop_back();
      return;
    }
    const std::size_t last = starts_.size() - 1;
    if (!odd_.empty() && odd_.back().index == last) odd_.pop_back();
    while (!wraps_.empty() && wraps_.back() >= last) wraps_.pop_back();
    starts_.pop_back();
    last_start_ = starts_.empty() ? 0 : Start(starts_.size() - 1);
  }
  void clear() {
    starts_.clear();
    wraps_.clear();
    odd_.clear();
    wide_.clear();
    wide_mode_ = false;
    last_start_ = 0;
  }
  void reserve(std::size_t n) {
    if (wide_mode_) wide_.reserve(n); else starts_.reserve(n);
  }
  void shrink_to_fit() {
    starts_.shrink_to_fit();
    wide_.shrink_to_fit();
  }
  template <typename It>
  void assign(It first, It last) {
    clear();
    for (; first != last; ++first) push_back(std::string_view(*first));
  }
  LineViews& operator=(std::initializer_list<std::string_view> views) {
    clear();
    for (auto v : views) push_back(v);
    return *this;
  }

  // Appends the views [first, last) of `from`; their starts are copied as
  // they are when both lists share a text.
  void Append(const LineViews& from, std::size_t first, std::size_t last) {
    if (first >= last) return;
    if (!wide_mode_ && starts_.empty() && !from.wide_mode_) {
      base_ = from.base_;
      limit_ = from.limit_;
    }
    if (SharesTextWith(from) && (starts_.empty() || from.Start(first) >= last_start_)) {
      if (from.limit_ > limit_) limit_ = from.limit_;
      auto odd = from.FirstOddFrom(first);
      for (std::size_t i = first; i < last; ++i) {
        if (odd != from.odd_.end() && odd->index == i) {
          odd_.push_back({starts_.size(), odd->length});
          ++odd;
        }
        Append(from.Start(i));
      }
      return;
    }
    for (std::size_t i = first; i < last; ++i) push_back(from[i]);
  }
  void Append(const LineViews& from) { Append(from, 0, from.size()); }

  // The text moved from `from` to `to` (a copy of it, byte for byte):
  // views into it follow.
  void Rebase(std::string_view from, const char* to) {
    if (!wide_mode_) {
      if (base_ == from.data()) {
        limit_ = to + (limit_ - base_);
        base_ = to;
      }
      return;
    }
    for (std::string_view& v : wide_) {
      if (v.data() >= from.data() && v.data() + v.size() <= from.data() + from.size())
        v = std::string_view(to + (v.data() - from.data()), v.size());
    }
  }

  // The block of starts, for the memory hints of the loading pass.
  std::uint32_t* StartsData() { return starts_.data(); }
  std::size_t StartsCapacityBytes() const { return starts_.capacity() * sizeof(std::uint32_t); }

  friend bool operator==(const LineViews& a, const LineViews& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  struct Odd {
    std::size_t index;
    std::size_t length;
  };

  // The first view kept with its length at or after entry `i`.
  std::vector<Odd>::const_iterator FirstOddFrom(std::size_t i) const {
    return std::lower_bound(odd_.begin(), odd_.end(), i,
                            [](const Odd& o, std::size_t k) { return o.index < k; });
  }

  // The length of a view from `start` to its line end, which lies before
  // `limit_` (the list checked it when it took the view). Looked for a window
  // at a time, CR and LF together: a text whose lines end in CR alone must
  // not send the search for LF to the end of the text.
  std::size_t LineLength(const char* start) const {
    constexpr std::size_t kWindow = 256;
    for (const char* p = start;;) {
      const std::size_t room = static_cast<std::size_t>(limit_ - p);
      const std::size_t step = std::min(room, kWindow);
      const void* lf = std::memchr(p, '\n', step);
      const std::size_t n = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : step;
      if (const void* cr = std::memchr(p, '\r', n))
        return static_cast<std::size_t>(static_cast<const char*>(cr) - start);
      if (lf || step == room) return static_cast<std::size_t>(p + n - start);
      p += step;
    }
  }

  std::uint64_t Start(std::size_t i) const {
    std::uint64_t high = 0;
    while (high < wraps_.size() && wraps_[high] <= i) ++high;
    return (high << 32) | starts_[i];
  }

  bool Fits(std::string_view v) const {
    if (base_ == nullptr || v.data() < base_ || v.data() + v.size() > limit_) return false;
    return starts_.empty() || static_cast<std::uint64_t>(v.data() - base_) >= last_start_;
  }

  void PushStart(std::uint64_t start, std::string_view v) {
    const char* end = v.data() + v.size();
    const bool to_line_end =
        end < limit_ && (*end == '\n' || *end == '\r') &&
        std::memchr(v.data(), '\n', v.size()) == nullptr &&
        std::memchr(v.data(), '\r', v.size()) == nullptr;
    if (!to_line_end) odd_.push_back({starts_.size(), v.size()});
    Append(start);
  }

  void Append(std::uint64_t start) {
    while (wraps_.size() < (start >> 32)) wraps_.push_back(starts_.size());
    starts_.push_back(static_cast<std::uint32_t>(start));
    last_start_ = start;
  }

  void Widen() {
    std::vector<std::string_view> views;
    views.reserve(starts_.size() + 1);
    for (std::size_t i = 0; i < starts_.size(); ++i) views.push_back((*this)[i]);
    starts_ = {};
    wraps_.clear();
    odd_.clear();
    wide_ = std::move(views);
    wide_mode_ = true;
  }

  const char* base_ = nullptr;
  const char* limit_ = nullptr;
  std::vector<std::uint32_t> starts_;   // low 32 bits of each view's start
  std::vector<std::uint64_t> wraps_;    // k-th: first entry starting at or past (k + 1) * 4 GiB
  std::vector<Odd> odd_;                // views that stop short of a line end
  std::uint64_t last_start_ = 0;
  bool wide_mode_ = false;
  std::vector<std::string_view> wide_;
};

}  // namespace vigilog
