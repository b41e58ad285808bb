// The FragTable: the shot grid of one player (or of all players) as plain
// data. Cell texts are views into the log buffer or static literals, and
// colours are indices into the table's small palette, so a table of millions
// of cells costs 16 bytes a cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "log/parsed_log.h"
#include "settings/colour.h"

namespace vigilog {

enum class FragMode { kKiller = 1, kKilled = 2, kAll = 3 };

// Index of a colour in FragTable::palette; 0 is kDefaultColour.
using Ink = std::uint8_t;
inline constexpr Ink kDefaultInk = 0;

class FragCell {
 public:
  FragCell() = default;  // leaves the cell unset, for tables filled in place
  FragCell(std::string_view text, Ink fg = kDefaultInk, Ink bg = kDefaultInk)
      : fg(fg), bg(bg) {
    set_text(text);
  }

  std::string_view text() const {
    return {data_, static_cast<std::size_t>(size_low_) |
                       (static_cast<std::size_t>(size_high_) << 32)};
  }
  // Texts of up to 2^48 - 1 bytes; a kill line's field is always far less.
  void set_text(std::string_view text) {
    data_ = text.data();
    const std::uint64_t size = text.size();
    size_low_ = static_cast<std::uint32_t>(size);
    size_high_ = static_cast<std::uint16_t>(size >> 32);
  }

  // The members are laid out to fill 16 bytes.
 private:
  const char* data_;
  std::uint32_t size_low_;
  std::uint16_t size_high_;

 public:
  Ink fg;
  Ink bg;
};

static_assert(sizeof(FragCell) == 16, "a cell is a view and two inks");
static_assert(std::is_trivially_default_constructible_v<FragCell>);

// Allocator that leaves new cells unset: a table of a big log fills its
// cells once, on several threads, and would otherwise write them twice.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

struct FragTable {
  std::string nick;  // the list entry the table was built for
  int dialect = 0;   // KillFormat the table was laid out for
  std::size_t columns = 1;
  std::vector<FragCell, UnsetAllocator<FragCell>> cells;  // row-major
  std::vector<Colour> palette{kDefaultColour};  // what each Ink stands for
  bool save_enabled = false;  // false for the single cell "нет выстрелов"
  // Keeps the log text the cells view into alive, even after a new load
  // replaced the store the table was built from.
  std::shared_ptr<const LogText> buffer;

  std::size_t rows() const { return columns ? cells.size() / columns : 0; }
  FragCell& at(std::size_t row, std::size_t col) {
    return cells[row * columns + col];
  }
  const FragCell& at(std::size_t row, std::size_t col) const {
    return cells[row * columns + col];
  }

  std::string_view text(std::size_t row, std::size_t col) const {
    return at(row, col).text();
  }
  Colour fg(std::size_t row, std::size_t col) const {
    return palette[at(row, col).fg];
  }
  Colour bg(std::size_t row, std::size_t col) const {
    return palette[at(row, col).bg];
  }
  void set_fg(std::size_t row, std::size_t col, Colour c) {
    at(row, col).fg = InkOf(c);
  }
  void set_bg(std::size_t row, std::size_t col, Colour c) {
    at(row, col).bg = InkOf(c);
  }

  // The ink of a colour, added to the palette when new. Adding is not safe
  // while other threads read the table: whoever fills a table from several
  // threads inks every colour it uses first.
  Ink InkOf(Colour c) {
    for (std::size_t i = 0; i < palette.size(); ++i)
      if (palette[i] == c) return static_cast<Ink>(i);
    if (palette.size() > 255) throw std::length_error("FragTable palette full");
    palette.push_back(c);
    return static_cast<Ink>(palette.size() - 1);
  }

  // Appends a cell to the last row (a row is complete after `columns`
  // cells).
  void Add(std::string_view text, Colour fg = kDefaultColour,
           Colour bg = kDefaultColour) {
    cells.emplace_back(text, InkOf(fg), InkOf(bg));
  }
};

}  // namespace vigilog
