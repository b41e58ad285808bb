// Process start, program lookup and temporary files for the helper program
// runs; the Windows and POSIX forms live side by side below.
#include "platform/process.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace vigilog {

// Each backslash is held back in a count until the next character shows how many to write.
// Example: the four characters a, backslash, quote, b come out inside the outer quotes as a, three
// backslashes, quote, b. The reader turns three backslashes before a quote into one backslash and
// a literal quote.
std::string QuoteWindowsArgument(std::string_view argument) {
  // CommandLineToArgvW: inside quotes, 2n backslashes before a quote are n
  // backslashes and the quote ends the text; 2n+1 are n and a literal quote.
  // Backslashes not before a quote are literal.
  std::string out = "\"";
  // Backslashes seen but not yet written; reset after every other character.
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
      out.push_back('"');
    } else {
      out.append(backslashes, '\\');
      out.push_back(c);
    }
    backslashes = 0;
  }
  out.append(backslashes * 2, '\\');  // so the closing quote stays a quote
  out.push_back('"');
  return out;
}

std::string ExecutableFileName(std::string_view name) {
#ifdef _WIN32
  return std::string(name) + ".exe";
#else
  return std::string(name);
#endif
}

namespace {

// An error from the status query counts as not runnable. On POSIX access() also requires execute
// permission, checked for the real user and group ids. On Windows any regular file passes.
bool IsRunnableFile(const std::filesystem::path& p) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return false;
#ifdef _WIN32
  return true;
#else
  return ::access(p.c_str(), X_OK) == 0;
#endif
}

}  // namespace

// The folder of the running executable wins over PATH. PATH entries are tried in order, and the
// first runnable match is returned. Example: PATH "/usr/bin::tools:/bin" tries /usr/bin, skips the
// empty entry and the relative one, then tries /bin.
std::filesystem::path FindProgram(std::string_view name) {
  const std::filesystem::path file = PathFromUtf8(ExecutableFileName(name));
  const std::filesystem::path self_dir = ExecutableDir();
  if (!self_dir.empty() && IsRunnableFile(self_dir / file))
    return self_dir / file;

#ifdef _WIN32
  const wchar_t* raw = _wgetenv(L"PATH");
  const wchar_t separator = L';';
  std::wstring path_list = raw ? raw : L"";
#else
  const char* raw = std::getenv("PATH");
  const char separator = ':';
  std::string path_list = raw ? raw : "";
#endif
  std::size_t start = 0;
  // The test is <= so that an entry after a final separator is still read. When no separator is
  // left, end becomes the size, start moves one past it and the loop stops. An unset PATH gives
  // one empty entry, which is skipped.
  while (start <= path_list.size()) {
    std::size_t end = path_list.find(separator, start);
    if (end == path_list.npos) end = path_list.size();
    std::filesystem::path dir(path_list.substr(start, end - start));
    start = end + 1;
    // An empty or relative entry means "the current folder" or a folder
    // below it: exactly where a planted program would sit.
    if (dir.empty() || !dir.is_absolute()) continue;
    if (IsRunnableFile(dir / file)) return dir / file;
  }
  return {};
}

#ifdef _WIN32

// GetModuleFileNameW returns the buffer size when the path was cut short, so the buffer is doubled
// and the call repeated until the count is smaller. Zero means failure and gives an empty path.
std::filesystem::path RunningExecutablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n =
        GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return std::filesystem::path(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

// FormatMessageW allocates the text itself, which is freed with LocalFree, and returns its length
// without the terminating zero. The trailing line break it adds is stripped. A code with no
// message gives "Error " and the number.
std::string SystemErrorText(int code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER |
                               FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0,
                           reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return "Error " + std::to_string(code);
  std::wstring w(text, n);
  LocalFree(text);
  while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r')) w.pop_back();
  return PathToUtf8(std::filesystem::path(w));
}

std::string ProgramNotFoundText() {
  return SystemErrorText(ERROR_FILE_NOT_FOUND);
}

void LowerCurrentThreadPriority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

// The name is the prefix, two random_device numbers and .tmp. CREATE_NEW fails rather than open an
// existing file, so only a name that already exists is retried, up to 100 times. Any other failure
// stops at once and throws. The handle is closed right away, leaving an empty file.
std::filesystem::path CreateUniqueTempFile(std::string_view prefix) {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) throw std::system_error(ec, "temporary folder");
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path p =
        dir / PathFromUtf8(std::string(prefix) + std::to_string(rd()) +
                           std::to_string(rd()) + ".tmp");
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return p;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  throw std::system_error(static_cast<int>(GetLastError()),
                          std::system_category(), "temporary file");
}

namespace {

std::wstring Wide(std::string_view utf8) {
  return PathFromUtf8(utf8).wstring();
}

}  // namespace

// The output file is opened with TRUNCATE_EXISTING, so it must already exist; CreateUniqueTempFile
// makes one. The handle is inheritable so the child can write to it. The parent closes its copy
// once the child has started, and the child keeps its own.
ProcessOutcome RunProcess(const ProcessSpec& spec, std::stop_token stop) {
  ProcessOutcome outcome;
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  // Shared for deletion too: the caller removes the file once it has read
  // it, even while the ended child's handle is still being closed.
  HANDLE out = CreateFileW(WindowsApiPath(spec.stdout_file).c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                           TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    outcome.start_error = SystemErrorText(static_cast<int>(GetLastError()));
    return outcome;
  }
  // The program path cannot hold a double quote on Windows; the arguments
  // are quoted one by one so that none can split or add arguments.
  std::string command_line = "\"";
  command_line += PathToUtf8(spec.program);
  command_line += '"';
  for (const std::string& a : spec.arguments) {
    command_line += ' ';
    command_line += QuoteWindowsArgument(a);
  }
  std::wstring wide_command = Wide(command_line);

  // Only the output handle is inherited, whatever else is inheritable here.
  SIZE_T attr_size = 0;
  // The first call only reports the needed size and fails by design; the second call fills the
  // buffer.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attr_size);
  std::string attr_buf(attr_size, '\0');
  auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attr_buf.data());
  InitializeProcThreadAttributeList(attrs, 1, 0, &attr_size);
  UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &out,
                            sizeof(out), nullptr, nullptr);

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof(si);
  si.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  si.StartupInfo.wShowWindow = SW_HIDE;
  // Null standard input and error mean the child gets no handle for either.
  si.StartupInfo.hStdInput = nullptr;
  si.StartupInfo.hStdOutput = out;
  si.StartupInfo.hStdError = nullptr;
  si.lpAttributeList = attrs;
  PROCESS_INFORMATION pi{};
  // A console program started from the desktop program would flash a console
  // window; it gets none, and any window it opens starts hidden.
  const DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW |
                      (spec.lowest_priority ? IDLE_PRIORITY_CLASS : 0);
  const std::wstring workdir = spec.working_directory.wstring();
  // Inheritance must be TRUE for the handle list to take effect; the list then limits it to `out`.
  BOOL ok = CreateProcessW(spec.program.c_str(), wide_command.data(), nullptr,
                           nullptr, TRUE, flags, nullptr,
                           workdir.empty() ? nullptr : workdir.c_str(),
                           &si.StartupInfo, &pi);
  // The error code is taken at once, before the cleanup calls below can replace the thread's last
  // error.
  const DWORD start_error = ok ? 0 : GetLastError();
  DeleteProcThreadAttributeList(attrs);
  CloseHandle(out);
  if (!ok) {
    outcome.start_error = SystemErrorText(static_cast<int>(start_error));
    return outcome;
  }
  outcome.started = true;
  HANDLE stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    // If a stop was already requested, the callback runs here in the constructor and the wait
    // returns at once. The callback's scope ends before the event is closed. Destroying a
    // stop_callback waits for a callback running on another thread, so SetEvent never gets a
    // closed handle.
    std::stop_callback on_stop(stop, [stop_event] { SetEvent(stop_event); });
    HANDLE handles[2] = {pi.hProcess, stop_event};
    DWORD which = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    // Index 1 is the stop event. A process that ended first gives index 0 and keeps its own exit
    // code.
    if (which == WAIT_OBJECT_0 + 1) {
      // The wait after TerminateProcess makes the exit code (1) final before it is read below.
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, INFINITE);
      outcome.stopped = true;
    }
  }
  DWORD code = 0;
  if (GetExitCodeProcess(pi.hProcess, &code))
    outcome.exit_code = static_cast<int>(code);
  CloseHandle(stop_event);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return outcome;
}

#else  // POSIX

// /proc/self/exe exists on Linux; where it does not, the error gives an empty path.
std::filesystem::path RunningExecutablePath() {
  std::error_code ec;
  std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self;
}

std::string SystemErrorText(int code) {
  return std::generic_category().message(code);
}

std::string ProgramNotFoundText() { return SystemErrorText(ENOENT); }

void LowerCurrentThreadPriority() {
  // On Linux the nice value belongs to the thread (its task id).
  const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
  // getpriority can return -1 as a real value, so errno is cleared first and only a set errno
  // marks a failure. A larger nice value means lower priority, so current + 1 is one step down.
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (errno == 0)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), current + 1);
}

// mkostemp fills in the XXXXXX inside `pattern` and creates the file exclusively. O_CLOEXEC keeps
// the descriptor out of any child started meanwhile. The descriptor is closed, and the filled-in
// pattern is returned as the path.
std::filesystem::path CreateUniqueTempFile(std::string_view prefix) {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) throw std::system_error(ec, "temporary folder");
  std::string pattern = (dir / (std::string(prefix) + "XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "temporary file");
  ::close(fd);
  return pattern;
}

// Without O_CREAT, a missing output file fails here with its errno text. O_CLOEXEC keeps `out`
// from the child except as descriptor 1, because the dup2 action gives that copy its own flags.
ProcessOutcome RunProcess(const ProcessSpec& spec, std::stop_token stop) {
  ProcessOutcome outcome;
  const int out =
      ::open(spec.stdout_file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) {
    outcome.start_error = SystemErrorText(errno);
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 0 and 2 go to /dev/null and 1 to the output file. Everything from 3 up is closed,
  // so the child inherits no other descriptor.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!spec.working_directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions,
                                         spec.working_directory.c_str());

  // argv[0] is the program path. argv points into argv_text, so argv_text must outlive the spawn.
  std::vector<std::string> argv_text;
  argv_text.push_back(spec.program.string());
  argv_text.insert(argv_text.end(), spec.arguments.begin(),
                   spec.arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // environ passes this process's environment on unchanged.
  const int rc = ::posix_spawn(&pid, spec.program.c_str(), &actions, nullptr,
                               argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out);
  // posix_spawn returns its error number rather than setting errno.
  if (rc != 0) {
    outcome.start_error = SystemErrorText(rc);
    return outcome;
  }
  outcome.started = true;
  // The priority is set on the child's pid after it has started, and the result is not checked.
  if (spec.lowest_priority)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), 19);

  // The child stays a zombie (WNOWAIT) until the stop callback can no longer
  // fire, so its process id cannot be reused by another process under us.
  std::mutex mutex;
  bool ended = false;
  bool killed = false;
  {
    std::stop_callback on_stop(stop, [&] {
      std::lock_guard lock(mutex);
      if (!ended) {
        ::kill(pid, SIGKILL);
        killed = true;
      }
    });
    // With WNOWAIT, waitid only observes the end and leaves the child unreaped. EINTR restarts the
    // wait.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) <
               0 &&
           errno == EINTR) {
    }
    // Once ended is set under the lock, the callback can no longer kill. After the scope closes it
    // cannot run at all.
    std::lock_guard lock(mutex);
    ended = true;
  }
  int status = 0;
  // This waitpid reaps the zombie and fills in status.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.stopped = killed;
  // A child ended by SIGKILL, or by any other signal, did not exit normally, so exit_code stays
  // -1.
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  return outcome;
}

#endif

}  // namespace vigilog
