// The lock file is never removed: removing it would let a third process lock
// a new file of that name while the second still holds the old one.
#include "platform/file_lock.h"

#include <utility>

#include "platform/paths.h"
#include "platform/process.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vigilog {

FileLock::~FileLock() { Unlock(); }

FileLock::FileLock(FileLock&& other) noexcept { *this = std::move(other); }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Unlock();
#ifdef _WIN32
    std::swap(handle_, other.handle_);
#else
    std::swap(fd_, other.fd_);
#endif
  }
  return *this;
}

#ifdef _WIN32

FileLock::Result FileLock::Lock(const std::filesystem::path& path, std::string& error) {
  Unlock();
  // No sharing at all: a second open fails with a sharing violation.
  HANDLE h = CreateFileW(WindowsApiPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) return Result::kHeld;
    error = SystemErrorText(static_cast<int>(err));
    return Result::kFailed;
  }
  handle_ = h;
  return Result::kLocked;
}

bool FileLock::locked() const { return handle_ != nullptr; }

void FileLock::Unlock() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

#else

FileLock::Result FileLock::Lock(const std::filesystem::path& path, std::string& error) {
  Unlock();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = SystemErrorText(errno);
    return Result::kFailed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::kHeld;
    error = SystemErrorText(err);
    return Result::kFailed;
  }
  fd_ = fd;
  return Result::kLocked;
}

bool FileLock::locked() const { return fd_ >= 0; }

void FileLock::Unlock() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

#endif

}  // namespace vigilog
