// The three report writers: web page and plain text (Windows-1251, CR LF),
// and the document, written as RTF in the ".doc" file. Each report is built
// whole in memory; an existing file is replaced only once it is complete.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shots/frag_table.h"

namespace vigilog {

// What every writer reads: the nick, the FragTable as it stands and the lines
// of the player-data box.
struct ReportContent {
  std::string_view nick;
  const FragTable* table = nullptr;
  std::vector<std::string> player_data;  // one entry per line of the box
  // The player's charts for the web page, as image addresses (data URIs, so
  // the page stays one file); empty for none.
  std::vector<std::string> chart_images;
};

// Called with each row index as the row is written (the progress bar).
using RowProgress = std::function<void(std::size_t row)>;

// The bytes of each file.
std::string BuildHtmlReport(const ReportContent& content,
                            const RowProgress& on_row = nullptr);
std::string BuildTextReport(const ReportContent& content,
                            const RowProgress& on_row = nullptr);
std::string BuildRtfReport(const ReportContent& content,
                           const RowProgress& on_row = nullptr);

// Write the file at `path` (UTF-8 text). False with the system's reason in
// `error` when the file cannot be written; the old file then stays as it was.
bool WriteHtmlReport(const std::string& path, const ReportContent& content,
                     std::string* error, const RowProgress& on_row = nullptr);
bool WriteTextReport(const std::string& path, const ReportContent& content,
                     std::string* error, const RowProgress& on_row = nullptr);
// Ensures ".doc" on `path` first; `written_path` receives the final name.
bool WriteWordReport(const std::string& path, const ReportContent& content,
                     std::string* written_path, std::string* error,
                     const RowProgress& on_row = nullptr);

// "#RRGGBB" digits of a cell colour, the grid's defaults resolved (window
// white behind, window text black in front).
std::string ReportHexColour(Colour colour, bool background);

}  // namespace vigilog
