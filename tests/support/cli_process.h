// A vigilog-cli command that runs on beside the test (watch, keep): started
// without a shell, its output read from files as it grows, ended by a signal
// or killed. Waits are generous and only ever wait for output.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace vigilog::testing {

// One running `vigilog-cli` command (watch, keep), its standard output and
// error in files.
class CliProcess {
 public:
  CliProcess(const std::filesystem::path& dir, const std::vector<std::string>& args)
      : out_(dir / "watch.out"), err_(dir / "watch.err") {
    std::vector<std::string> argv = {std::string(VIGILOG_BIN_DIR) + "/vigilog-cli",
                                     "--config-dir", PathToUtf8(dir / "config")};
    argv.insert(argv.end(), args.begin(), args.end());
#ifdef _WIN32
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE o = CreateFileW(out_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE e = CreateFileW(err_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string line;
    for (const auto& a : argv) {
      if (!line.empty()) line += ' ';
      line += QuoteWindowsArgument(a);
    }
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = o;
    si.hStdError = e;
    std::wstring wide = PathFromUtf8(line).wstring();
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                       &pi)) {
      CloseHandle(pi.hThread);
      process_ = pi.hProcess;
    }
    CloseHandle(o);
    CloseHandle(e);
#else
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
#endif
  }

  ~CliProcess() {
#ifdef _WIN32
    if (process_) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, INFINITE);
      CloseHandle(process_);
    }
#else
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
#endif
  }

  bool started() const {
#ifdef _WIN32
    return process_ != nullptr;
#else
    return pid_ > 0;
#endif
  }

  std::string Out() const { return ReadBytes(out_); }
  std::string Err() const { return ReadBytes(err_); }

  // Waits (for a minute at most) until `done` holds for the output.
  bool WaitFor(const std::function<bool(const std::string& out, const std::string& err)>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
      if (done(Out(), Err())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done(Out(), Err());
  }
  bool WaitForOut(const std::string& text) {
    return WaitFor([&](const std::string& out, const std::string&) {
      return out.find(text) != std::string::npos;
    });
  }
  bool WaitForErr(const std::string& text) {
    return WaitFor([&](const std::string&, const std::string& err) {
      return err.find(text) != std::string::npos;
    });
  }

  // Waits (for a minute at most) for the command to end by itself: its exit
  // status, or -2 when it still runs.
  int WaitExit() {
#ifdef _WIN32
    if (!process_ || WaitForSingleObject(process_, 60000) != WAIT_OBJECT_0) return -2;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    process_ = nullptr;
    return static_cast<int>(code);
#else
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -2;
#endif
  }

#ifndef _WIN32
  // Sends `signal` and waits for the end; the exit status, -1 for another end.
  int Stop(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
#endif

 private:
  std::filesystem::path out_, err_;
#ifdef _WIN32
  HANDLE process_ = nullptr;
#else
  pid_t pid_ = -1;
#endif
};

}  // namespace vigilog::testing
