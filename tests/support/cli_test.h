// End-to-end fixture for vigilog-cli: a folder of its own per test (with a
// config/ folder for --config-dir), files written into it, and a runner for
// the built program that collects its exit status, standard output and error.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform/process.h"  // QuoteWindowsArgument
#else
#include <sys/wait.h>
#endif

#include "support/temp_dir.h"

namespace vigilog::testing {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  // Passed as an argument, runs the program without --config-dir.
  static constexpr const char* kNoConfig = "--no-config";

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    temp_.emplace("vigilog_" + std::string(info->test_suite_name()) + "_" + info->name());
    dir_ = temp_->path();
    std::filesystem::create_directories(dir_ / "config");
  }
  void TearDown() override { temp_.reset(); }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    return temp_->Write(name, bytes);
  }

  void Options(const std::string& body) { Write("config/options.ini", "[options]\r\n" + body); }

  // Runs vigilog-cli with --config-dir set to the test's own folder, in a
  // fixed locale so that the collation order of the players is known.
  CliRun Cli(const std::vector<std::string>& args) {
    bool config = true;
    for (const auto& a : args) config = config && a != kNoConfig;
    const auto out = dir_ / "stdout", err = dir_ / "stderr";
    CliRun r;
#ifdef _WIN32
    // Windows has no shell to trust with quoting: the program is started
    // directly, each argument quoted as the C runtime reads it back.
    std::string line = QuoteWindowsArgument(std::string(VIGILOG_BIN_DIR) + "/vigilog-cli.exe");
    auto add = [&line](const std::string& a) {
      line += ' ';
      line += QuoteWindowsArgument(a);
    };
    if (config) {
      add("--config-dir");
      add(PathToUtf8(dir_ / "config"));
    }
    for (const auto& a : args) {
      if (a != kNoConfig) add(a);
    }
    r.status = RunWithOutputFiles(line, out, err);
#else
    std::string cmd = "LC_ALL=C.UTF-8 '" + std::string(VIGILOG_BIN_DIR) + "/vigilog-cli'";
    if (config) cmd += " --config-dir '" + (dir_ / "config").string() + "'";
    for (const auto& a : args) {
      if (a != kNoConfig) cmd += " '" + a + "'";
    }
    cmd += " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    r.out = ReadBytes(out);
    r.err = ReadBytes(err);
    return r;
  }

#ifdef _WIN32
  // Runs a command line with standard output and error into the two files;
  // the exit code, or -1 when it could not start.
  static int RunWithOutputFiles(const std::string& command_line, const std::filesystem::path& out,
                                const std::filesystem::path& err) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE o = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE e = CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = o;
    si.hStdError = e;
    PROCESS_INFORMATION pi{};
    std::wstring wide = PathFromUtf8(command_line).wstring();
    const BOOL started = CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &si, &pi);
    CloseHandle(o);
    CloseHandle(e);
    if (!started) return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
  }
#endif

  std::optional<TempDir> temp_;
  std::filesystem::path dir_;  // temp_'s folder
};

}  // namespace vigilog::testing
