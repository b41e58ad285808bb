// The keeper copies the log's bytes into the archive only after the session
// check: a rewrite under way is waited out, so an archive never takes a half
// written file's bytes twice; what the archive holds of the session is the
// truth of how far it got, so a killed keeper and a full disk lose nothing.
#include "keep/log_keeper.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <utility>

#include "keep/archive_names.h"
#include "platform/file_stamp.h"
#include "platform/paths.h"

namespace vigilog {
namespace {

constexpr std::string_view kSignedHeader = "----- BEGIN STALKER LOG \\";

std::string ErrnoText(int err) { return std::generic_category().message(err ? err : EIO); }

// A signed archive was closed and sealed; no session goes on in it.
bool IsSealed(const std::filesystem::path& archive) {
  std::ifstream in(archive, std::ios::binary);
  std::string head(kSignedHeader.size(), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  return in.gcount() == static_cast<std::streamsize>(head.size()) && head == kSignedHeader;
}

// Reads up to `count` bytes from `from` into `buffer` (grown, never shrunk:
// a keeper copies megabytes at every poll of a busy log, and clearing fresh
// memory for each would cost as much as the copy); `got` says how many.
bool ReadLogBytes(const std::filesystem::path& path, std::uint64_t from, std::size_t count,
                  std::string& buffer, std::size_t& got, std::string& error) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = ErrnoText(errno ? errno : ENOENT);
    return false;
  }
  in.seekg(static_cast<std::streamoff>(from), std::ios::beg);
  if (buffer.size() < count) buffer.resize(count);
  in.read(buffer.data(), static_cast<std::streamsize>(count));
  if (in.bad()) {
    error = ErrnoText(errno);
    return false;
  }
  got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
  return true;
}

// Writes `bytes` at `at` of `archive` (created when missing), flushed to the
// system before it returns.
bool WriteAt(const std::filesystem::path& archive, std::uint64_t at, std::string_view bytes,
             std::string& error) {
  errno = 0;
  std::fstream out(archive, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) {
    errno = 0;
    out.open(archive, std::ios::binary | std::ios::out | std::ios::app);
  }
  if (!out) {
    error = ErrnoText(errno ? errno : EACCES);
    return false;
  }
  out.seekp(static_cast<std::streamoff>(at), std::ios::beg);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) {
    error = ErrnoText(errno ? errno : ENOSPC);
    return false;
  }
  return true;
}

}  // namespace

LogKeeper::LogKeeper(KeepRequest request)
    : request_(std::move(request)), tracker_(request_.log) {
  if (!request_.wall_clock) request_.wall_clock = [] { return std::time(nullptr); };
}

void LogKeeper::Error(std::vector<KeepEvent>& events, const std::string& message) {
  if (message == last_error_) return;
  last_error_ = message;
  events.push_back({KeepEventKind::kError, archive_, archived_, message});
}

bool LogKeeper::Prepare(std::vector<KeepEvent>& events) {
  if (prepared_) return true;
  const std::filesystem::path& dir = request_.archive_dir;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    Error(events, PathToUtf8(dir) + ": папка архива недоступна: " + ec.message());
    return false;
  }
  std::string error;
  switch (lock_.Lock(KeeperLockPath(dir, request_.log), error)) {
    case FileLock::Result::kLocked:
      break;
    case FileLock::Result::kHeld:
      events.push_back({KeepEventKind::kRefused, {}, 0, PathToUtf8(request_.log) + ": " + kKeeperBusy});
      return false;
    case FileLock::Result::kFailed:
      Error(events, PathToUtf8(dir) + ": папка архива недоступна: " + error);
      return false;
  }
  // The newest archive goes on when the log still holds its session; the
  // first look at the log tells.
  if (const auto newest = NewestArchive(dir, request_.log); newest && !IsSealed(*newest)) {
    const FileStamp stamp = StampFile(*newest);
    if (!tracker_.Adopt(*newest, stamp.size, error)) {
      lock_.Unlock();
      Error(events, PathToUtf8(*newest) + ": " + error);
      return false;
    }
    archive_ = *newest;
    archived_ = stamp.size;
    events.push_back({KeepEventKind::kStarted, archive_, archived_, {}});
  }
  prepared_ = true;
  return true;
}

void LogKeeper::Close(std::vector<KeepEvent>& events) {
  if (archive_.empty()) return;
  events.push_back({KeepEventKind::kSessionClosed, archive_, archived_, {}});
  if (request_.on_closed) {
    for (const std::string& e : request_.on_closed(archive_))
      events.push_back({KeepEventKind::kError, archive_, archived_, e});
  }
  archive_.clear();
  archived_ = 0;
}

bool LogKeeper::OpenNext(std::vector<KeepEvent>& events) {
  const std::time_t when = request_.wall_clock();
  for (int attempt = 1; attempt < 10000; ++attempt) {
    const std::filesystem::path path =
        request_.archive_dir / PathFromUtf8(ArchiveName(request_.log, when, attempt));
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec) {
      if (ec) break;
      continue;
    }
    errno = 0;
    std::ofstream create(path, std::ios::binary | std::ios::app);
    if (!create) {
      Error(events, PathToUtf8(path) + ": " + ErrnoText(errno ? errno : EACCES));
      return false;
    }
    archive_ = path;
    archived_ = 0;
    events.push_back({KeepEventKind::kStarted, archive_, 0, {}});
    return true;
  }
  Error(events, PathToUtf8(request_.archive_dir) + ": нет свободного имени для архива");
  return false;
}

bool LogKeeper::Copy(std::uint64_t size, std::vector<KeepEvent>& events, bool& more) {
  if (archive_.empty() && !OpenNext(events)) return false;
  // The archive holds the session up to archived_, unless someone cut or
  // removed it: then its bytes are put back from the log, which holds them.
  const FileStamp disk = StampFile(archive_);
  std::uint64_t from = archived_;
  if (!disk.exists || disk.size < archived_) from = disk.exists ? disk.size : 0;
  const auto want =
      static_cast<std::size_t>(std::min<std::uint64_t>(size - from, request_.max_copy));
  std::size_t got = 0;
  std::string error;
  if (!ReadLogBytes(request_.log, from, want, buffer_, got, error)) {
    Error(events, PathToUtf8(request_.log) + ": " + error);
    return false;
  }
  if (got == 0) return true;
  const std::string_view bytes(buffer_.data(), got);
  if (!WriteAt(archive_, from, bytes, error)) {
    Error(events, PathToUtf8(archive_) + ": " + error);
    return false;
  }
  const std::uint64_t end = from + bytes.size();
  if (end > tracker_.position())
    tracker_.Took(bytes.substr(static_cast<std::size_t>(tracker_.position() - from)));
  archived_ = std::max(archived_, end);
  last_error_.clear();
  events.push_back({KeepEventKind::kGrew, archive_, archived_, {}});
  more = end < size;
  return true;
}

std::vector<KeepEvent> LogKeeper::Poll(bool& more) {
  more = false;
  std::vector<KeepEvent> events;
  if (!Prepare(events)) return events;
  const FileStamp stamp = StampFile(request_.log);
  if (!stamp.exists) {
    if (!missing_said_) Error(events, PathToUtf8(request_.log) + ": файла нет, жду его");
    missing_said_ = true;
    return events;
  }
  missing_said_ = false;
  const SessionCheck check = tracker_.Check(stamp.size);
  switch (check.verdict) {
    case SessionVerdict::kError:
      Error(events, PathToUtf8(request_.log) + ": " + check.message);
      return events;
    case SessionVerdict::kRewriting:
      return events;
    case SessionVerdict::kNewSession:
      Close(events);
      break;
    case SessionVerdict::kSame:
      break;
  }
  const FileStamp disk = archive_.empty() ? FileStamp{} : StampFile(archive_);
  const bool archive_short = !archive_.empty() && (!disk.exists || disk.size < archived_);
  if (stamp.size > tracker_.position() || archive_short) Copy(stamp.size, events, more);
  return events;
}

}  // namespace vigilog
