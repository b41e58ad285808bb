// The clipboard copy commands as texts and rules: the grid copy format, the
// player-entry copy with its IP rule, and when each menu item shows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shots/frag_table.h"

namespace vigilog {

// Cells joined by a tab; with several rows every row ends with CR LF; a cell
// that holds a CR is enclosed in double quotes.
std::string GridCopyText(
    const std::vector<std::vector<std::string_view>>& rows);
// Rows first..last (inclusive) of the FragTable, all columns.
std::string FragTableCopyText(const FragTable& table, std::size_t first,
                              std::size_t last);

// The player menu's text: the selected ListName2 entry, or for a ban entry
// (one holding "blocked") the first IPv4-shaped text in it when there is one.
std::string PlayerEntryCopyText(std::string_view list_name2_entry);

struct MenuItemState {
  bool visible = false;
  bool enabled = true;
  std::string_view caption;
  bool operator==(const MenuItemState&) const = default;
};

// `list_name_selected`: the entry selected in ListName (nullopt: none).
MenuItemState PlayerMenuState(
    std::optional<std::string_view> list_name_selected,
    bool list_name2_has_entries, bool list_name2_has_selection);
// The two player-data boxes and the log view (item "Копировать").
MenuItemState TextMenuState(bool has_text, bool has_selection);
// The FragTable grid: hidden for a table of one column (no shots).
MenuItemState ShotsMenuState(std::size_t columns, std::size_t selected_rows);
// The chat grid: shown while it holds messages.
MenuItemState ChatMenuState(bool has_messages);

}  // namespace vigilog
