// What tells a cached copy of a file from the file on disk: size, modification
// time and the file's identity (an atomic replace gives the path a new file).
#pragma once

#include <cstdint>
#include <filesystem>

namespace vigilog {

struct FileStamp {
  bool exists = false;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t ctime_ns = 0;  // status-change time where the platform has one
  std::uint64_t device = 0;
  std::uint64_t inode = 0;  // file index on Windows

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// One stat-like call, never a read of the content. A missing or unreachable
// file gives a stamp with exists == false.
FileStamp StampFile(const std::filesystem::path& path);

}  // namespace vigilog
