// The ParsedLog store: what one loading pass keeps of a log. Every line and
// nick is a view into the decoded UTF-8 buffer the store owns (identity lines
// of a signed log are the only owned texts), so a store is cheap to move and a
// job can keep the buffer alive through `buffer`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log/mark_list.h"
#include "platform/file_stamp.h"

namespace vigilog {

inline constexpr std::string_view kAllPlayers = "---- ВСЕ ИГРОКИ ----";
inline constexpr std::string_view kUnknownController = "Неизвестный контролер";

// The decoded text of a log, shared by the store and every job that reads it.
struct LogText {
  std::string utf8;                      // the whole log as UTF-8
  std::vector<std::uint64_t> line_starts;  // offset of every line in `utf8`
  std::vector<std::uint32_t> line_lengths;  // length of every line, without its end
  std::size_t LineCount() const { return line_starts.size(); }
  std::string_view Line(std::size_t i) const {
    return std::string_view(utf8).substr(line_starts[i], line_lengths[i]);
  }
};

struct ParsedLog {
  std::string current_log_path;
  std::shared_ptr<const LogText> buffer;
  // Identity lines built from a signed log; SessionLines views into them then.
  std::shared_ptr<const std::vector<std::string>> identity_lines;

  std::vector<std::string_view> kill_lines;     // markers removed: suffix views
  std::vector<std::string_view> session_lines;
  std::vector<std::string_view> chat_lines;
  std::vector<std::string_view> ban_lines;
  std::vector<std::string_view> special_kill_lines;
  MarkList suspect_marks;                      // filled by the scan
  std::vector<std::string_view> player_names;   // sorted in the user's collation
  int kill_format = 0;
  int game_build = 0;
  bool signed_log = false;
  std::string signature_date;
  // The file as the pass found it just before reading it.
  FileStamp file_stamp;
};

}  // namespace vigilog
