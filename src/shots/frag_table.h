// The FragTable: the shot grid of one player (or of all players) as plain
// data. Cell texts are views into the log buffer or static literals, so a
// table of millions of cells costs 24 bytes a cell.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log/parsed_log.h"
#include "settings/colour.h"

namespace vigilog {

enum class FragMode { kKiller = 1, kKilled = 2, kAll = 3 };

struct FragCell {
  std::string_view text;
  Colour fg = kDefaultColour;
  Colour bg = kDefaultColour;
};

struct FragTable {
  std::string nick;  // the list entry the table was built for
  int dialect = 0;   // KillFormat the table was laid out for
  std::size_t columns = 1;
  std::vector<FragCell> cells;  // row-major, rows() * columns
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
};

static_assert(sizeof(FragCell) <= 32, "a cell is a view and two colours");

}  // namespace vigilog
