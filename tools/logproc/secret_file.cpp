// Owner-only file creation: mode 0600 on POSIX, a protected DACL that grants
// the owner alone on Windows. The access is set at creation, never afterwards,
// so no other user can open the file in between.
#include "secret_file.h"

#include <system_error>

#include "platform/process.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// sddl.h needs the declarations of windows.h first.
#include <sddl.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace logproc {

#ifdef _WIN32

bool WriteNewOwnerOnlyFile(const std::filesystem::path& path,
                           std::string_view bytes, std::string* error) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  // P: protected (no inherited entries); OW: the owner, full access.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          L"D:P(A;;FA;;;OW)", SDDL_REVISION_1, &sd, nullptr)) {
    if (error)
      *error = vigilog::SystemErrorText(static_cast<int>(GetLastError()));
    return false;
  }
  SECURITY_ATTRIBUTES sa{sizeof(sa), sd, FALSE};
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, &sa, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  LocalFree(sd);
  if (h == INVALID_HANDLE_VALUE) {
    if (error)
      *error = vigilog::SystemErrorText(static_cast<int>(GetLastError()));
    return false;
  }
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()),
                            &written, nullptr) &&
                  written == bytes.size() && FlushFileBuffers(h);
  const DWORD code = GetLastError();
  CloseHandle(h);
  if (!ok) {
    DeleteFileW(path.c_str());
    if (error) *error = vigilog::SystemErrorText(static_cast<int>(code));
  }
  return ok;
}

#else

bool WriteNewOwnerOnlyFile(const std::filesystem::path& path,
                           std::string_view bytes, std::string* error) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = vigilog::SystemErrorText(errno);
    return false;
  }
  std::size_t done = 0;
  int code = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      code = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code != 0) {
    ::unlink(path.c_str());
    if (error) *error = vigilog::SystemErrorText(code);
    return false;
  }
  return true;
}

#endif

}  // namespace logproc
