// The ParsedLog store: what one loading pass keeps of a log. Every line and
// nick is a view into the decoded UTF-8 buffer the store owns (identity lines
// of a signed log are the only owned texts), so a store is cheap to move and a
// job can keep the buffer alive through `buffer`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/line_views.h"
#include "log/mark_list.h"
#include "log/text_bytes.h"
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
//
// The index keeps only where each line ends, in 32 bits (4 bytes a line
// instead of 12): a line starts after the end of the one before and its line
// end (CR LF, LF or CR, read from the text), and `line_wraps` notes the lines
// at which the ends pass each 4 GiB.
struct LogTextStorage {
  TextBytes utf8;                          // the log as UTF-8
  std::vector<std::uint32_t> line_ends;    // low 32 bits of every line's end
  std::vector<std::uint64_t> line_wraps;   // k-th: first line ending at or past (k + 1) * 4 GiB
};

// The decoded text of a log, shared by the store and every job that reads it:
// the storage as it was when the snapshot was made.
struct LogText {
  std::string_view utf8;                        // the whole log as UTF-8
  std::span<const std::uint32_t> line_ends;     // see LogTextStorage
  std::vector<std::uint64_t> line_wraps;        // a copy: it may grow
  std::shared_ptr<const LogTextStorage> storage;  // keeps the text alive

  std::size_t LineCount() const { return line_ends.size(); }
  // Where line `i` ends (its line end excluded) and starts, in `utf8`.
  std::uint64_t LineEnd(std::size_t i) const {
    std::uint64_t high = 0;
    while (high < line_wraps.size() && line_wraps[high] <= i) ++high;
    return (high << 32) | line_ends[i];
  }
  std::uint64_t LineStart(std::size_t i) const {
    if (i == 0) return 0;
    const std::uint64_t e = LineEnd(i - 1);
    // A line longer than 4 GiB is indexed in pieces, with no line end
    // between them.
    if (utf8[e] == '\r') return e + (e + 1 < utf8.size() && utf8[e + 1] == '\n' ? 2 : 1);
    return e + (utf8[e] == '\n' ? 1 : 0);
  }
  std::string_view Line(std::size_t i) const {
    const std::uint64_t start = LineStart(i);
    return utf8.substr(start, LineEnd(i) - start);
  }
  // The length of the longest line from line `from` on.
  std::uint64_t LongestLine(std::size_t from = 0) const {
    std::uint64_t best = 0;
    std::uint64_t prev = from == 0 ? 0 : LineEnd(from - 1);
    for (std::size_t i = from; i < LineCount(); ++i) {
      const std::uint64_t end = LineEnd(i);
      // `end - prev` is the line and the line end before it: the text is
      // read only when that could beat the longest so far.
      if (end - prev > best) best = std::max(best, end - LineStart(i));
      prev = end;
    }
    return best;
  }
  // The line that holds byte `offset` (its line end belongs to it); the last
  // line for an offset past the text, 0 when there are no lines.
  std::size_t LineOfOffset(std::uint64_t offset) const {
    std::size_t lo = 0, hi = LineCount();  // first line ending past `offset`
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (LineEnd(mid) <= offset) lo = mid + 1; else hi = mid;
    }
    if (lo == LineCount()) return lo == 0 ? 0 : lo - 1;
    // Its start may still lie past `offset` (which then is in the line end
    // of the line before).
    return lo > 0 && LineStart(lo) > offset ? lo - 1 : lo;
  }
  // A snapshot of everything `storage` holds now.
  static LogText Of(std::shared_ptr<const LogTextStorage> storage) {
    LogText t;
    t.utf8 = storage->utf8;
    t.line_ends = storage->line_ends;
    t.line_wraps = storage->line_wraps;
    t.storage = std::move(storage);
    return t;
  }
};

struct ParsedLog {
  std::string current_log_path;
  std::shared_ptr<const LogText> buffer;
  // Identity lines built from a signed log; SessionLines views into them then.
  std::shared_ptr<const std::vector<std::string>> identity_lines;

  LineViews kill_lines;     // markers removed: suffix views
  LineViews session_lines;
  LineViews chat_lines;
  LineViews ban_lines;
  LineViews special_kill_lines;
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
