// LogFollower: keeps a store made by the loading pass up to date with a log
// that the server is still writing. Each Poll reads only the complete lines
// appended since the last one and adds them to the store exactly as a full
// pass over the file (cut at its last line end) would have them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "log/open_file_log.h"
#include "log/parsed_log.h"
#include "log/session_tracker.h"
#include "platform/file_stamp.h"
#include "platform/locale_text.h"

namespace vigilog {

// The notice of a log that was read again from its start.
inline constexpr std::string_view kLogRestarted = "Лог начат заново";

enum class FollowKind {
  kNothingNew,  // no complete line since the last poll (a torn line waits)
  kAppended,    // new lines were added; the first_new_* fields say from where
  // The same file was read again from its start (its encoding turned out to
  // be another, it is UTF-16 or signed, or the store ended in a torn line):
  // take every store anew. first_new_* say how many entries the previous
  // store had where entries only ever follow the old ones (everything below
  // them was seen before, though perhaps decoded otherwise); 0 elsewhere.
  kReread,
  // The file shrank, was replaced or was recreated: the store is a new one,
  // `message` is kLogRestarted, every first_new_* is 0.
  kRestarted,
  kFileMissing,  // the file is gone; the store stays as it was, polling goes on
  kReadError,    // reading failed (`message`); the store stays as it was
};

struct FollowUpdate {
  FollowKind kind = FollowKind::kNothingNew;
  std::string message;
  // Index of the first new entry of each store (equal to its size when it
  // got nothing new).
  std::size_t first_new_line = 0;  // of the lines of log.buffer
  std::size_t first_new_kill = 0;
  std::size_t first_new_session = 0;
  std::size_t first_new_chat = 0;
  std::size_t first_new_ban = 0;
  std::size_t first_new_special = 0;
  bool player_names_changed = false;  // new names were put in their place
  bool kill_format_changed = false;
  bool game_build_changed = false;  // a build line appeared (edition_text)
  std::string edition_text;         // EditionText of the new GameBuild
  // The text moved to larger storage: every view into the store (lines,
  // nicks) has a new address. Views taken from it before this poll stay
  // readable only while a LogText snapshot of before (an old log.buffer)
  // is kept; take them again from the store.
  bool moved = false;
  // More bytes wait than one poll reads (a burst): poll again at once.
  bool more = false;
  // The server rewrote the whole file (a flush) and the new lines are what
  // it added: the same session goes on, nothing was read again.
  bool rewritten = false;
  // kReadError: the log would not fit in memory (`message` says so). It is
  // not tried again until the file changes.
  bool too_large = false;
};

class LogFollower {
 public:
  // Follows `request.path` starting from `log`, the store of a loading pass
  // over that file (OpenFileLog with the same request; `game_build_by_hand`
  // is LoadResult::game_build_by_hand). The request serves the passes that
  // read the file again; a GameBuild chosen by hand stays through them, so
  // the edition dialog (request.choose_edition, called from Poll) is asked
  // again only for a new log that settles nothing and no choice was made.
  LogFollower(const LoadRequest& request, ParsedLog log,
              bool game_build_by_hand = false);

  // Follows `request.path` from its start: the first Poll reads the file
  // (every line of it counts as new) unless it is missing.
  explicit LogFollower(const LoadRequest& request);

  LogFollower(const LogFollower&) = delete;
  LogFollower& operator=(const LogFollower&) = delete;

  // Reads what was appended since the last poll. Not thread-safe: one thread
  // polls and reads the store; other threads read only snapshots (log().buffer
  // and copies of the views).
  FollowUpdate Poll();

  const ParsedLog& log() const { return log_; }
  // Exchanges the store with `other`: a caller that keeps the store where its
  // views look (the desktop program's state) lends it for each Poll and takes
  // it back after. Between polls nothing but the caller may change it, and
  // only its suspect marks.
  void SwapLog(ParsedLog& other) { std::swap(log_, other); }
  // Moves the store out (the follower is then to be destroyed).
  ParsedLog TakeLog() { return std::move(log_); }
  // Bytes of the file the store holds (its complete lines).
  std::uint64_t consumed_bytes() const { return consumed_; }
  bool game_build_by_hand() const { return by_hand_; }

  // Most bytes one Poll reads; a longer wait is read by the next polls
  // (FollowUpdate::more). For tests.
  void set_max_read(std::size_t bytes) { max_read_ = bytes; }
  // The time a shortened file's settling is measured on. For tests.
  void set_clock(SessionTracker::Clock clock) { tracker_.set_clock(std::move(clock)); }

 private:
  enum class Mode { kAscii, kUtf8, kCp1251, kUtf8Bom, kWhole };

  void Attach();
  FollowUpdate ReadAgain(FollowKind kind);
  FollowUpdate Append(std::string_view complete);
  bool ReadRange(std::uint64_t from, std::size_t count, std::string& out,
                 std::string& error) const;
  void EnsureRoom(std::size_t bytes, std::size_t lines, FollowUpdate& update);
  void InsertName(std::string_view name, FollowUpdate& update);

  LoadRequest request_;
  ParsedLog log_;
  std::shared_ptr<LogTextStorage> storage_;  // behind log_.buffer
  bool by_hand_ = false;
  Collator collator_;
  Mode mode_ = Mode::kAscii;
  bool started_ = false;      // a store of the file exists
  bool need_reread_ = false;  // the store ends in a torn line
  bool ended_cr_ = false;     // the text ends in CR: an LF next belongs to it
  std::uint64_t consumed_ = 0;
  std::string pending_;       // bytes after `consumed_` read but incomplete
  // Tells a whole-file rewrite of the same session from a new one; it has
  // taken the bytes up to consumed_ + pending_ once need_adopt_ is false.
  SessionTracker tracker_;
  bool need_adopt_ = false;
  // The file as it was when the pass refused it for its size, and why.
  std::optional<FileStamp> refused_;
  std::string refused_message_;
  FileStamp identity_;
  std::unordered_set<std::string> seen_names_;
  std::size_t max_read_ = std::size_t{32} << 20;
};

}  // namespace vigilog
