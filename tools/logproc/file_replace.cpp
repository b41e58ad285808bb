// The file replacement of the log processor (POSIX and Windows).
#include "file_replace.h"

#include <system_error>
#include <vector>

#include "platform/process.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace logproc {

namespace {

constexpr char kReadOnly[] = "the file is read-only";

void SetError(std::string* error, const std::filesystem::path& path,
              const std::string& why) {
  if (error) *error = vigilog::PathToUtf8(path) + ": " + why;
}

}  // namespace

bool IsTemporaryNameFor(std::string_view name, std::string_view target_name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < target_name.size() + 2 + kSuffix.size() || name[0] != '.' ||
      name.substr(1, target_name.size()) != target_name ||
      name[1 + target_name.size()] != '.' || !name.ends_with(kSuffix))
    return false;
  const std::string_view digits =
      name.substr(target_name.size() + 2,
                  name.size() - target_name.size() - 2 - kSuffix.size());
  return !digits.empty() &&
         digits.find_first_not_of("0123456789") == std::string_view::npos;
}

namespace {

std::vector<std::filesystem::path> TemporariesOf(
    const std::filesystem::path& target) {
  const std::filesystem::path dir = target.parent_path().empty()
                                        ? std::filesystem::path(".")
                                        : target.parent_path();
  const std::string name = vigilog::PathToUtf8(target.filename());
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (IsTemporaryNameFor(vigilog::PathToUtf8(it->path().filename()), name))
      found.push_back(it->path());
  }
  return found;
}

}  // namespace

#ifdef _WIN32

// An open handle without delete sharing keeps the file from being removed
// or renamed by anyone else.
bool InUseMark::Mark(const std::filesystem::path& path) {
  Release();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = h;
  return true;
}

void InUseMark::Release() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

void RemoveStaleTemporaries(const std::filesystem::path& target) {
  // A file that a run still holds refuses to go.
  for (const std::filesystem::path& p : TemporariesOf(target))
    DeleteFileW(p.c_str());
}

bool MayReplace(const std::filesystem::path& target, std::string* error) {
  const DWORD attrs = GetFileAttributesW(target.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY)) {
    SetError(error, target, kReadOnly);
    return false;
  }
  return true;
}

bool ReplaceWithTemporary(const std::filesystem::path& temp,
                          const std::filesystem::path& target,
                          std::string* error) {
  if (!MayReplace(target, error)) return false;
  const std::wstring temp_api = vigilog::WindowsApiPath(temp);
  const std::wstring target_api = vigilog::WindowsApiPath(target);
  HANDLE h = CreateFileW(temp_api.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  // A rename over the target, as the settings files are saved: it fails and
  // leaves the target as it was while another program holds it open.
  if (ok)
    ok = MoveFileExW(temp_api.c_str(), target_api.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok)
    SetError(error, target,
             vigilog::SystemErrorText(static_cast<int>(GetLastError())));
  return ok;
}

#else

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// An exclusive lock held from just after the file's creation to its rename;
// the name is checked to still lead to the file locked, in case a clean-up
// took it in between.
bool InUseMark::Mark(const std::filesystem::path& path) {
  Release();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat opened {
  }, named{};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 ||
      ::lstat(path.c_str(), &named) != 0 || !SameFile(opened, named)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InUseMark::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void RemoveStaleTemporaries(const std::filesystem::path& target) {
  for (const std::filesystem::path& p : TemporariesOf(target)) {
    const int fd =
        ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat opened {
    }, named{};
    // A lock refused (held, or not supported here) means the file stays.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(p.c_str(), &named) == 0 && SameFile(opened, named))
      ::unlink(p.c_str());
    ::close(fd);
  }
}

bool MayReplace(const std::filesystem::path& target, std::string* error) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return true;  // a new file
  // No write bit at all is what a read-only file means, for the
  // administrator too (root passes the access check).
  if (::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0) {
    SetError(error, target, kReadOnly);
    return false;
  }
  return true;
}

bool ReplaceWithTemporary(const std::filesystem::path& temp,
                          const std::filesystem::path& target,
                          std::string* error) {
  if (!MayReplace(target, error)) return false;
  const int fd = ::open(temp.c_str(), O_RDONLY);
  if (fd < 0) {
    SetError(error, temp, vigilog::SystemErrorText(errno));
    return false;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // Keep the replaced file's permissions, and its owner where we may
    // (root signing a user's log); a failed chown is no reason to refuse.
    ::fchmod(fd, st.st_mode & 07777);
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
    }
  }
  bool ok = ::fsync(fd) == 0;
  int err = errno;
  ::close(fd);
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) SetError(error, target, vigilog::SystemErrorText(err));
  return ok;
}

#endif

}  // namespace logproc
