// File stamps through stat (POSIX) or the file's information (Windows).
#include "platform/file_stamp.h"

#include "platform/paths.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vigilog {

// On Windows, FILE_FLAG_BACKUP_SEMANTICS lets the call open a folder as well as a file. Sharing
// read, write and delete means the open never blocks another process from writing, renaming or
// deleting the path meanwhile.
FileStamp StampFile(const std::filesystem::path& path) {
  FileStamp s;
#ifdef _WIN32
  HANDLE h = CreateFileW(WindowsApiPath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A path that cannot be opened keeps the default stamp, with exists false and every number zero.
  if (h == INVALID_HANDLE_VALUE) return s;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info)) {
    s.exists = true;
    s.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // FILETIME counts 100-nanosecond ticks from 1601, so this is nanoseconds from 1601 rather than
    // the Unix epoch. ctime_ns stays zero here.
    s.mtime_ns = static_cast<std::int64_t>(
                     (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                     info.ftLastWriteTime.dwLowDateTime) *
                 100;
    s.device = info.dwVolumeSerialNumber;
    s.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  CloseHandle(h);
#else
  struct stat st {};
  // stat follows symbolic links, so a link is stamped by its target.
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.size = static_cast<std::uint64_t>(st.st_size);
  // For example, 5 s and 250 ns give 5000000250.
  s.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctime_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
#endif
  return s;
}

}  // namespace vigilog
