// An exclusive lock on a file that the system drops when the process ends
// in any way (killed included): two programs that must not work on the same
// thing at once agree through it. flock on POSIX, an exclusive open on
// Windows.
#pragma once

#include <filesystem>
#include <string>

namespace vigilog {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  enum class Result { kLocked, kHeld, kFailed };
  // Creates `path` when missing and locks it. kHeld: another process holds
  // it; kFailed: the system's reason in `error`.
  Result Lock(const std::filesystem::path& path, std::string& error);

  bool locked() const;
  void Unlock();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace vigilog
