// Positioned reads through pread (POSIX) or ReadFile with an OVERLAPPED
// offset (Windows), so that threads share one open file without a seek.
#include "platform/random_access_file.h"

#include <cerrno>
#include <system_error>

#include "platform/paths.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vigilog {
namespace {

// A zero error number becomes EIO, so a failure never reads as the text for success.
std::string ErrnoText(int err) {
  return std::generic_category().message(err ? err : EIO);
}

}  // namespace

#ifdef _WIN32

RandomAccessFile::~RandomAccessFile() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

// A folder is refused before the open, with the EISDIR text. All three share modes let other
// programs keep writing to, renaming or deleting the file while it is read. Windows error codes
// are mapped to errno values so that both platforms give the same texts.
bool RandomAccessFile::Open(const std::filesystem::path& path,
                            std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = ErrnoText(EISDIR);
    return false;
  }
  HANDLE h = CreateFileW(WindowsApiPath(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    error = ErrnoText(e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND
                          ? ENOENT
                      : e == ERROR_ACCESS_DENIED ? EACCES
                                                 : EIO);
    return false;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size)) {
    CloseHandle(h);
    error = ErrnoText(EIO);
    return false;
  }
  handle_ = h;
  // size() keeps this value; later growth of the file does not change it.
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

// The OVERLAPPED offset makes each ReadFile read at its own position instead of the shared file
// pointer. Each call asks for at most 1 GiB because the count is a DWORD, and the loop goes on
// until n bytes are read or the end is reached.
std::int64_t RandomAccessFile::ReadAt(std::uint64_t offset, char* out,
                                      std::size_t n, std::string& error) const {
  std::int64_t done = 0;
  while (n > 0) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD want = static_cast<DWORD>(n > (1u << 30) ? (1u << 30) : n);
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), out, want, &got, &ov)) {
      // A read at or past the end reports ERROR_HANDLE_EOF, and the bytes read so far are
      // returned.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      error = ErrnoText(EIO);
      return -1;
    }
    if (got == 0) break;
    done += got;
    out += got;
    offset += got;
    n -= got;
  }
  return done;
}

#else

RandomAccessFile::~RandomAccessFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RandomAccessFile::Open(const std::filesystem::path& path,
                            std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = ErrnoText(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = ErrnoText(errno);
    ::close(fd);
    return false;
  }
  // open() succeeds on a folder here, so the folder check comes after fstat.
  if (S_ISDIR(st.st_mode)) {
    error = ErrnoText(EISDIR);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  return true;
}

// pread takes its own offset, so threads sharing fd_ do not disturb each other. Short reads are
// continued, and EINTR is retried. Example: a 100-byte file read at offset 90 with n 20 gets 10
// bytes, then 0, and returns 10.
std::int64_t RandomAccessFile::ReadAt(std::uint64_t offset, char* out,
                                      std::size_t n, std::string& error) const {
  std::int64_t done = 0;
  while (n > 0) {
    const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText(errno);
      return -1;
    }
    if (got == 0) break;
    done += got;
    out += got;
    offset += static_cast<std::uint64_t>(got);
    n -= static_cast<std::size_t>(got);
  }
  return done;
}

#endif

}  // namespace vigilog
