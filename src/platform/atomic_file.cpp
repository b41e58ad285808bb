// Atomic whole-file replacement and whole-file reads (POSIX and Windows).
#include "platform/atomic_file.h"

#include "platform/paths.h"
#include "platform/process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <algorithm>
#include <random>
#endif

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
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

std::string LastErrorText() { return SystemErrorText(static_cast<int>(GetLastError())); }

// A file of our naming that no save holds open was left by a save that
// never finished: a save keeps its temporary file open without sharing until
// the moment it is renamed, so the delete of a file in use is refused.
void RemoveStaleTemporaries(const fs::path& dir, const std::string& target_name) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (detail::IsTemporaryNameFor(PathToUtf8(it->path().filename()), target_name)) {
      DeleteFileW(WindowsApiPath(it->path()).c_str());
    }
  }
}

// A new temporary file "<dir>\.<name>.XXXXXX", opened for writing without
// sharing; INVALID_HANDLE_VALUE with the last error set when none can be made.
HANDLE CreateTemporary(const fs::path& dir, const fs::path& target, fs::path& temp) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device rd;
  const std::string base = "." + PathToUtf8(target.filename()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = base;
    for (int k = 0; k < 6; ++k) name.push_back(kLetters[rd() % (sizeof kLetters - 1)]);
    temp = dir / PathFromUtf8(name);
    HANDLE h = CreateFileW(WindowsApiPath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

bool ReplaceImpl(const fs::path& target, std::string_view bytes, std::string* error) {
  const std::wstring target_api = WindowsApiPath(target);
  const DWORD attrs = GetFileAttributesW(target_api.c_str());
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (exists && (attrs & FILE_ATTRIBUTE_READONLY)) {
    SetError(error, SystemErrorText(ERROR_ACCESS_DENIED));
    return false;
  }
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(L".");
  RemoveStaleTemporaries(dir, PathToUtf8(target.filename()));
  fs::path temp;
  HANDLE h = CreateTemporary(dir, target, temp);
  if (h == INVALID_HANDLE_VALUE) {
    SetError(error, LastErrorText());
    return false;
  }
  const std::wstring temp_api = WindowsApiPath(temp);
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
    // A rename over the old file, which fails and leaves it as it was while
    // another program holds it open without sharing it. (ReplaceFileW would
    // also keep the old file's security descriptor, but it can leave a
    // backup file of its own behind when it fails.)
    ok = MoveFileExW(temp_api.c_str(), target_api.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) SetError(error, LastErrorText());
  }
  if (!ok) DeleteFileW(temp_api.c_str());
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

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A save holds an exclusive lock on its temporary file from its creation to
// its rename; a file of our naming that nobody holds was left by a save that
// never finished. The lock is taken before the removal and the name checked
// to still lead to the file locked, so that a save that has only just
// created its file either keeps it or (see CreateLockedTemporary) notices.
void RemoveStaleTemporaries(const fs::path& dir, const std::string& target_name) {
  std::error_code ec;
  std::vector<fs::path> candidates;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (detail::IsTemporaryNameFor(it->path().filename().string(), target_name)) {
      candidates.push_back(it->path());
    }
  }
  for (const fs::path& path : candidates) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat opened {}, named {};
    // A lock refused for any reason (held, or not supported here) means the
    // file stays.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        SameInode(opened, named)) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

// A new temporary file "<dir>/.<name>.XXXXXX", locked for the whole save;
// -1 with errno set when none can be made.
int CreateLockedTemporary(const fs::path& dir, const fs::path& target, std::string& temp) {
  const std::string base =
      (dir.empty() ? fs::path(".") : dir).string() + "/." + target.filename().string();
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = base + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return fd;  // no locks here
      // Another save's clean-up holds it and is about to remove it.
      ::close(fd);
      continue;
    }
    // The clean-up may have removed it between its creation and our lock.
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
        SameInode(opened, named)) {
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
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
  // Before our own file is made: a disk filled by leftovers gets its room back.
  RemoveStaleTemporaries(dir.empty() ? fs::path(".") : dir, target.filename().string());
  std::string temp;
  const int fd = CreateLockedTemporary(dir, target, temp);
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
  // The lock goes with the descriptor, so it is closed only after the
  // rename: until then another save's clean-up must see the file in use.
  // The content is already on the disk (fsync), so closing cannot lose it.
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  ::close(fd);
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

namespace detail {

bool IsTemporaryNameFor(std::string_view name, std::string_view target_name) {
  // mkstemp's six characters follow the prefix.
  constexpr std::size_t kRandom = 6;
  if (target_name.empty() || name.size() != target_name.size() + 2 + kRandom ||
      name[0] != '.' || name.substr(1, target_name.size()) != target_name ||
      name[1 + target_name.size()] != '.') {
    return false;
  }
  for (char c : name.substr(name.size() - kRandom)) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace detail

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
