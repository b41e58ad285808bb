// SessionTracker: tells whether a log file still holds the server session
// whose first bytes were taken from it. The game's retail server rewrites the
// whole file on every flush (truncate, then every line again), and truncates
// it when it restarts; a follower must tell the two apart without reading
// the old bytes again into memory. It keeps a hash of every block taken and,
// when the file is shorter or changed, checks the file's blocks against them
// as the rewrite puts them back.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vigilog {

// How long a file may stay shorter than what was taken, without growing,
// before it counts as a new session. A flush writes everything in one go
// (the file grows all the time it is shorter); a restart or clear_log
// leaves it short and still. Two seconds leave room for a slow disk or a
// scanner holding the file, and a restart is still told at once where the
// new content differs from the old.
inline constexpr std::chrono::milliseconds kSessionSettle{2000};

enum class SessionVerdict {
  kSame,        // the file holds every byte taken: read on from position()
  kRewriting,   // shorter for now, and all of it matches: wait
  kNewSession,  // the content differs, or it stayed short: start again
  kError,       // the file could not be read (`message`); nothing changed
};

struct SessionCheck {
  SessionVerdict verdict = SessionVerdict::kSame;
  // kSame after the file was seen rewritten (shorter, or checked whole):
  // the new bytes come from a flush.
  bool rewritten = false;
  std::string message;
};

class SessionTracker {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Bytes a block hash covers.
  static constexpr std::size_t kBlock = std::size_t{64} << 10;

  explicit SessionTracker(std::filesystem::path log_path);

  // For tests: the time that the settling is measured on.
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  // Nothing of the file taken yet.
  void Reset();

  // The first `bytes` bytes of `source` are the session's bytes taken so
  // far (the log itself after a full read of it, or an archive of the
  // session): their hashes are taken from it. False, with the reason, when
  // it holds fewer bytes or cannot be read; the tracker is then reset.
  bool Adopt(const std::filesystem::path& source, std::uint64_t bytes,
             std::string& error);

  // The next bytes of the log were taken (they were read from position()).
  void Took(std::string_view bytes);

  // Compares the log, now `size` bytes long, with what was taken. A
  // kNewSession verdict resets the tracker.
  SessionCheck Check(std::uint64_t size);

  std::uint64_t position() const { return position_; }

 private:
  // Checks the log's bytes from block `first` on up to byte `end` (at most
  // position_) against what was taken; false on a difference. Bytes of the
  // last, incomplete block are compared with the copy kept of them.
  // `reached`: where the file ended up to, when it was shorter than `end`.
  bool Matches(std::uint64_t first_block, std::uint64_t end,
               std::uint64_t& reached, bool& read_ok, std::string& error);

  std::filesystem::path path_;
  Clock clock_;
  std::uint64_t key_;
  std::uint64_t position_ = 0;
  std::vector<std::uint64_t> hashes_;  // of each complete block taken
  std::string partial_;                // the bytes after the last complete block
  // The file was seen shorter than position_; how far it has been checked
  // since, and when it last changed size.
  bool rewriting_ = false;
  std::uint64_t checked_ = 0;
  std::uint64_t last_size_ = 0;
  std::chrono::steady_clock::time_point quiet_since_{};
};

}  // namespace vigilog
