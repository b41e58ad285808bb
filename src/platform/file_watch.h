// Waiting for a file to change: inotify on the file's folder on Linux (so a
// file renamed away and created anew is seen too), change notifications of
// the folder on Windows; every wait also ends after its timeout, the polling
// that catches what a notification misses.
#pragma once

#include <chrono>
#include <filesystem>

namespace vigilog {

class FileWatch {
 public:
  explicit FileWatch(const std::filesystem::path& file);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Returns when something in the file's folder changed, Wake() was called
  // (before or during the wait) or `timeout` passed. A folder that does not
  // exist (yet, or any more) is watched again by later waits.
  void Wait(std::chrono::milliseconds timeout);

  // Ends the current or the next Wait. Async-signal-safe: a signal handler
  // (or the console's control handler on Windows) may call it.
  void Wake();

 private:
  void Arm();

  std::filesystem::path folder_;
#ifdef _WIN32
  void* wake_event_ = nullptr;
  void* change_ = nullptr;  // INVALID_HANDLE_VALUE as nullptr
#else
  int inotify_ = -1;
  int watch_ = -1;
  int wake_pipe_[2] = {-1, -1};
#endif
};

}  // namespace vigilog
