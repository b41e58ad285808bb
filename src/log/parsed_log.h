// The ParsedLog store: what one loading pass keeps of a log. Every line and
// nick is a view into the decoded UTF-8 buffer the store owns (identity lines
// of a signed log are the only owned texts), so a store is cheap to move and a
// job can keep the buffer alive through `buffer`.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/mark_list.h"
#include "platform/file_stamp.h"

namespace vigilog {

inline constexpr std::string_view kAllPlayers = "---- ВСЕ ИГРОКИ ----";
inline constexpr std::string_view kUnknownController = "Неизвестный контролер";

// How the bytes of a log file are decoded (settled by the whole file: see
// DetectEncoding).
enum class LogEncoding { kCp1251, kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be };

// The bytes and the line index behind LogText snapshots. Only ever appended
// to, by the loading pass that made it and then by one LogFollower, and only
// past every snapshot: what a snapshot covers never changes or moves. When
// the room runs out the follower moves on to a new storage; the old one lives
// as long as some snapshot of it.
struct LogTextStorage {
  std::string utf8;                         // the log as UTF-8
  std::vector<std::uint64_t> line_starts;   // offset of every line in `utf8`
  std::vector<std::uint32_t> line_lengths;  // length of every line, without its end
};

// The decoded text of a log, shared by the store and every job that reads it:
// the storage as it was when the snapshot was made.
struct LogText {
  std::string_view utf8;                         // the whole log as UTF-8
  std::span<const std::uint64_t> line_starts;    // offset of every line in `utf8`
  std::span<const std::uint32_t> line_lengths;   // length of every line, without its end
  std::shared_ptr<const LogTextStorage> storage;  // keeps the three alive

  std::size_t LineCount() const { return line_starts.size(); }
  std::string_view Line(std::size_t i) const {
    return utf8.substr(line_starts[i], line_lengths[i]);
  }
  // A snapshot of everything `storage` holds now.
  static LogText Of(std::shared_ptr<const LogTextStorage> storage) {
    LogText t;
    t.utf8 = storage->utf8;
    t.line_starts = storage->line_starts;
    t.line_lengths = storage->line_lengths;
    t.storage = std::move(storage);
    return t;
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
  // How its bytes were decoded, and how many of them the text holds.
  LogEncoding encoding = LogEncoding::kCp1251;
  std::uint64_t source_bytes = 0;
};

}  // namespace vigilog
