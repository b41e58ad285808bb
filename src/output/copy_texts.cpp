// Copy texts and menu rules.
#include "output/copy_texts.h"

#include "log/pattern.h"

namespace vigilog {

// Cells of a row are joined by tabs, and a cell containing a CR is wrapped in double quotes. CRLF
// ends each row only when there are two or more rows, so a single row copies with no trailing line
// break.
std::string GridCopyText(
    const std::vector<std::vector<std::string_view>>& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += '\t';
      if (row[c].find('\r') != std::string_view::npos) {
        out += '"';
        out += row[c];
        out += '"';
      } else {
        out += row[c];
      }
    }
    if (rows.size() > 1) out += "\r\n";
  }
  return out;
}

// Copies rows first to last inclusive, clipped to the table's size, with every column of each row.
// Example: first 2 and last 9 on a 5-row table copy rows 2 to 4; when first is past last or past
// the end, the result is an empty string.
std::string FragTableCopyText(const FragTable& table, std::size_t first,
                              std::size_t last) {
  std::vector<std::vector<std::string_view>> rows;
  for (std::size_t r = first; r <= last && r < table.rows(); ++r) {
    std::vector<std::string_view> row;
    for (std::size_t c = 0; c < table.columns; ++c)
      row.push_back(table.text(r, c));
    rows.push_back(std::move(row));
  }
  return GridCopyText(rows);
}

// For an entry containing "blocked", the first run of four dot-separated groups of 1 to 3 digits
// is copied instead of the whole entry. An entry without such a run is copied whole.
std::string PlayerEntryCopyText(std::string_view entry) {
  if (entry.find("blocked") != std::string_view::npos) {
    static const Pattern ip(R"((\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}))");
    std::string_view found = ip.Group(entry, 1);
    if (!found.empty()) return std::string(found);
  }
  return std::string(entry);
}

// The final visibility comes from the selection alone: hidden when the selected name contains "ВСЕ
// ИГРОКИ", otherwise shown exactly when list_name2_has_selection. With no selected name the
// caption is "Копировать ник".
MenuItemState PlayerMenuState(
    std::optional<std::string_view> list_name_selected,
    bool list_name2_has_entries, bool list_name2_has_selection) {
  MenuItemState s;
  s.visible = list_name2_has_entries;
  std::string_view selected = list_name_selected.value_or(std::string_view());
  s.caption = selected.find("blocked") != std::string_view::npos
                  ? "Копировать IP"
                  : "Копировать ник";
  if (selected.find("ВСЕ ИГРОКИ") != std::string_view::npos) {
    s.visible = false;
  } else {
    s.visible = list_name2_has_selection;
  }
  return s;
}

MenuItemState TextMenuState(bool has_text, bool has_selection) {
  return {has_text, has_selection, "Копировать"};
}

// The caption is singular below two selected rows; with one column or none, the singular caption
// is always used.
MenuItemState ShotsMenuState(std::size_t columns, std::size_t selected_rows) {
  if (columns <= 1) return {false, true, "Копировать строку"};
  return {true, true,
          selected_rows < 2 ? "Копировать строку" : "Копировать строки"};
}

MenuItemState ChatMenuState(bool has_messages) {
  return {has_messages, true, "Копировать"};
}

}  // namespace vigilog
