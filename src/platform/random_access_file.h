// A file opened for reading at any offset from several threads at once:
// pread on POSIX, ReadFile with an offset on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vigilog {

class RandomAccessFile {
 public:
  RandomAccessFile() = default;
  ~RandomAccessFile();
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  // False with the system's error text in `error` (a folder is refused).
  bool Open(const std::filesystem::path& path, std::string& error);
  // The size when opened.
  std::uint64_t size() const { return size_; }
  // Reads up to `n` bytes at `offset`, fewer only at the end of the file;
  // -1 on an error (`error` says why). Safe to call from several threads.
  std::int64_t ReadAt(std::uint64_t offset, char* out, std::size_t n,
                      std::string& error) const;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::uint64_t size_ = 0;
};

}  // namespace vigilog
