// LogKeeper: mirrors a game server's log into an archive folder as the
// server writes it, one archive per server session, so that a restart (which
// truncates the log) destroys nothing. A flush (a whole-file rewrite of the
// same session) adds only its new bytes; a new session closes the previous
// archive, hands it to `on_closed` (signing, indexing) and opens the next.
// The session is recognised by its content: a keeper started again goes on
// with the newest archive when the log still holds that session.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "log/session_tracker.h"
#include "platform/file_lock.h"

namespace vigilog {

enum class KeepEventKind { kStarted, kGrew, kSessionClosed, kError, kRefused };

struct KeepEvent {
  KeepEventKind kind = KeepEventKind::kGrew;
  std::filesystem::path archive;
  std::uint64_t bytes = 0;  // of the archive
  std::string message;      // kError, kRefused (and what on_closed said)
};

struct KeepRequest {
  std::filesystem::path log;
  std::filesystem::path archive_dir;
  // Called with a closed archive (on the polling thread); returns the texts
  // of what went wrong (empty: all done).
  std::function<std::vector<std::string>(const std::filesystem::path& archive)> on_closed;
  // The local time a new session's archive is named after (tests set it).
  std::function<std::time_t()> wall_clock;
  // Most bytes copied by one poll; the rest waits for the next (more).
  std::uint64_t max_copy = std::uint64_t{32} << 20;
};

// The refusal when another keeper holds the log and folder.
inline constexpr const char* kKeeperBusy =
    "этот лог уже сохраняется в эту папку другой программой (vigilog-cli keep или Vigilog)";

class LogKeeper {
 public:
  explicit LogKeeper(KeepRequest request);
  LogKeeper(const LogKeeper&) = delete;
  LogKeeper& operator=(const LogKeeper&) = delete;

  // Looks at the log and copies what is new. `more`: bytes wait beyond
  // max_copy, poll again at once. A kRefused event ends keeping: another
  // keeper holds this log and folder.
  std::vector<KeepEvent> Poll(bool& more);

  // For tests: the time a shortened log's settling is measured on.
  void set_clock(SessionTracker::Clock clock) { tracker_.set_clock(std::move(clock)); }

  const std::filesystem::path& archive() const { return archive_; }
  std::uint64_t archived_bytes() const { return archived_; }

 private:
  bool Prepare(std::vector<KeepEvent>& events);
  void Close(std::vector<KeepEvent>& events);
  bool OpenNext(std::vector<KeepEvent>& events);
  bool Copy(std::uint64_t size, std::vector<KeepEvent>& events, bool& more);
  void Error(std::vector<KeepEvent>& events, const std::string& message);

  KeepRequest request_;
  SessionTracker tracker_;
  FileLock lock_;
  bool prepared_ = false;
  std::filesystem::path archive_;  // empty: no open archive
  std::uint64_t archived_ = 0;     // bytes of the session in it
  std::string last_error_;
  bool missing_said_ = false;
  std::string buffer_;  // the bytes of one copy
};

}  // namespace vigilog
