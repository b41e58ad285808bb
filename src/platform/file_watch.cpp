// FileWatch through inotify and a self-pipe (POSIX), or folder change
// notifications and an event (Windows).
#include "platform/file_watch.h"

#include "platform/paths.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif
#endif

namespace vigilog {

namespace {

// A bare "log.txt" has an empty parent, so "." makes the watch cover the current folder.
std::filesystem::path FolderOf(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

#ifdef _WIN32

FileWatch::FileWatch(const std::filesystem::path& file) : folder_(FolderOf(file)) {
  // The event is auto-reset and starts unsignalled. A Wake before any Wait stays set until one
  // wait consumes it.
  wake_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  Arm();
}

FileWatch::~FileWatch() {
  if (change_) FindCloseChangeNotification(change_);
  if (wake_event_) CloseHandle(wake_event_);
}

void FileWatch::Arm() {
  // An existing handle is kept. A failed arm, such as on a missing folder, leaves change_ null,
  // and every later Wait tries again.
  if (change_) return;
  HANDLE h = FindFirstChangeNotificationW(
      WindowsApiPath(folder_).c_str(), FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
          FILE_NOTIFY_CHANGE_LAST_WRITE);
  change_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void FileWatch::Wait(std::chrono::milliseconds timeout) {
  Arm();
  HANDLE handles[2];
  DWORD count = 0;
  if (wake_event_) handles[count++] = wake_event_;
  if (change_) handles[count++] = change_;
  const DWORD ms = static_cast<DWORD>(timeout.count());
  // With neither handle, the wait is a plain sleep, and the caller falls back to polling on the
  // timeout.
  if (count == 0) {
    Sleep(ms);
    return;
  }
  const DWORD r = WaitForMultipleObjects(count, handles, FALSE, ms);
  // The change handle is always added last, so only that index means a folder change. It must be
  // re-armed before it can signal again.
  if (change_ && r == WAIT_OBJECT_0 + count - 1 && handles[count - 1] == change_) {
    if (!FindNextChangeNotification(change_)) {
      FindCloseChangeNotification(change_);
      change_ = nullptr;  // the folder went away: armed again later
    }
  }
}

void FileWatch::Wake() {
  if (wake_event_) SetEvent(wake_event_);
}

#else

FileWatch::FileWatch(const std::filesystem::path& file) : folder_(FolderOf(file)) {
  // Non-blocking ends matter in two places. Wake's write never stalls on a full pipe, and Wait's
  // drain loop stops at empty instead of hanging.
  if (::pipe(wake_pipe_) == 0) {
    for (int fd : wake_pipe_) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  } else {
    wake_pipe_[0] = wake_pipe_[1] = -1;
  }
#ifdef __linux__
  // Without inotify (not Linux, or init failed), Wait reacts only to Wake and the timeout.
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#endif
  Arm();
}

FileWatch::~FileWatch() {
  if (inotify_ >= 0) ::close(inotify_);
  for (int fd : wake_pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

void FileWatch::Arm() {
#ifdef __linux__
  // watch_ is -1 after the folder's watch ended. Adding it again fails (-1) while no folder has
  // that name.
  if (inotify_ < 0 || watch_ >= 0) return;
  watch_ = ::inotify_add_watch(
      inotify_, folder_.c_str(),
      IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
          IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
#endif
}

void FileWatch::Wait(std::chrono::milliseconds timeout) {
  Arm();
  pollfd fds[2];
  nfds_t count = 0;
  if (wake_pipe_[0] >= 0) fds[count++] = {wake_pipe_[0], POLLIN, 0};
  // inotify is polled only while a watch exists, so events left from an ended watch are not waited
  // on.
  if (inotify_ >= 0 && watch_ >= 0) fds[count++] = {inotify_, POLLIN, 0};
  const int r = ::poll(fds, count, static_cast<int>(timeout.count()));
  // On a timeout (0) or a poll error (-1), nothing is read.
  if (r <= 0) return;
  alignas(8) char buffer[4096];
  for (nfds_t i = 0; i < count; ++i) {
    if ((fds[i].revents & POLLIN) == 0) continue;
    ssize_t n;
    // Each ready descriptor is read until empty. Leftover bytes would make the next poll return at
    // once. The pipe's bytes are only discarded.
    while ((n = ::read(fds[i].fd, buffer, sizeof buffer)) > 0) {
#ifdef __linux__
      if (fds[i].fd != inotify_) continue;
      // The folder itself removed or moved: its watch ends (IN_IGNORED), and
      // a later wait watches the folder of that name again.
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->mask & IN_IGNORED) watch_ = -1;
        if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
          ::inotify_rm_watch(inotify_, e->wd);
          watch_ = -1;
        }
        // An event's name of len bytes follows its header, so the next event starts after both.
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
#endif
    }
  }
}

void FileWatch::Wake() {
  if (wake_pipe_[1] >= 0) {
    const char c = 1;
    // A failed write on a full pipe loses nothing: unread bytes already wake the next Wait.
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe_[1], &c, 1);
  }
}

#endif

}  // namespace vigilog
