// Atomic whole-file replacement and whole-file reads (POSIX and Windows).
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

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

namespace fs = std::filesystem;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The file a write must land in: a symbolic link is followed, so the link
// itself stays a link.
fs::path ResolveTarget(const fs::path& path) {
  std::error_code ec;
  fs::path target = path;
  for (int hops = 0; hops < 40 && fs::is_symlink(target, ec); ++hops) {
    fs::path next = fs::read_symlink(target, ec);
    if (ec) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

#ifdef _WIN32

std::string LastErrorText() { return std::system_category().message(GetLastError()); }

bool ReplaceImpl(const fs::path& target, std::string_view bytes, std::string* error) {
  const DWORD attrs = GetFileAttributesW(target.c_str());
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (exists && (attrs & FILE_ATTRIBUTE_READONLY)) {
    SetError(error, "the file is read-only");
    return false;
  }
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = L".";
  wchar_t temp_name[MAX_PATH];
  if (!GetTempFileNameW(dir.c_str(), L"vgl", 0, temp_name)) {
    SetError(error, LastErrorText());
    return false;
  }
  HANDLE h = CreateFileW(temp_name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    SetError(error, LastErrorText());
    DeleteFileW(temp_name);
    return false;
  }
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    ok = WriteFile(h, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
    done += written;
  }
  if (ok) ok = FlushFileBuffers(h);
  if (!ok) SetError(error, LastErrorText());
  CloseHandle(h);
  if (ok) {
    // ReplaceFileW keeps the old file's attributes and security descriptor.
    if (exists) {
      ok = ReplaceFileW(target.c_str(), temp_name, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                        nullptr, nullptr);
    } else {
      ok = MoveFileExW(temp_name, target.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    if (!ok) SetError(error, LastErrorText());
  }
  if (!ok) DeleteFileW(temp_name);
  return ok;
}

#else

std::string ErrnoText(int err) { return std::strerror(err); }

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReplaceImpl(const fs::path& target, std::string_view bytes, std::string* error) {
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    // The rename would succeed in a writable folder, but a file the user made
    // read-only is meant to stay as it is.
    SetError(error, ErrnoText(errno));
    return false;
  }
  if (exists && (st.st_mode & 0222) == 0) {
    // No write bit at all is what Windows' read-only attribute means; it
    // holds for the administrator too (root passes the access check).
    SetError(error, ErrnoText(EACCES));
    return false;
  }
  fs::path dir = target.parent_path();
  std::string temp = (dir.empty() ? fs::path(".") : dir).string() + "/." +
                     target.filename().string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    SetError(error, ErrnoText(errno));
    return false;
  }
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (exists && ok) {
    // Keep the owner where we may (root editing a user's file); failure to
    // do so is not a reason to refuse the write.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* keep our ownership */ }
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    SetError(error, ErrnoText(err));
    return false;
  }
  // Make the rename itself durable.
  const int dfd = ::open((dir.empty() ? fs::path(".") : dir).c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

#endif

}  // namespace

bool ReplaceFileAtomically(const fs::path& path, std::string_view bytes, std::string* error) {
  return ReplaceImpl(ResolveTarget(path), bytes, error);
}

std::optional<std::string> ReadWholeFile(const fs::path& path, bool* missing) {
  if (missing) *missing = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (missing) *missing = !fs::exists(path, ec) && !ec;
    return std::nullopt;
  }
  std::string bytes;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (!ec) bytes.reserve(static_cast<std::size_t>(size));
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) bytes.append(buf, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace vigilog
