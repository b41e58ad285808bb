// The file replacement of the log processor (POSIX and Windows).
#include "file_replace.h"

#include <system_error>

#include "platform/process.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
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

#ifdef _WIN32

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
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (ok) {
    // ReplaceFileW keeps the replaced file's attributes and security
    // descriptor.
    const bool exists =
        GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    ok =
        exists
            ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
            : MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
  }
  if (!ok)
    SetError(error, target,
             vigilog::SystemErrorText(static_cast<int>(GetLastError())));
  return ok;
}

#else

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
