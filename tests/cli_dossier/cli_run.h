// Runs the built vigilog-cli in a test folder of its own (with its own
// --config-dir) and collects its exit status, standard output and error.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace vigilog::testing {

// status stays -1 when the program did not exit normally, as on a signal.
struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads in binary mode so CP1251 bytes and CR LF come back unchanged, and a file that cannot be
// opened gives an empty string.
inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class CliTest : public ::testing::Test {
 protected:
  // Each test gets a folder named after its suite and test. Anything left from an earlier run is
  // removed first, and the config folder is created so --config-dir points at an existing, empty
  // place.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("vigilog_" + std::string(info->test_suite_name()) + "_" +
            info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "config");
  }
  // The error_code form keeps a failed removal from throwing during teardown.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path Write(const std::string& name,
                              const std::string& bytes) {
    const std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // Every argument is wrapped in single quotes for the shell, and output and error go to files in
  // the test folder that are read back after the run.
  CliRun Cli(const std::vector<std::string>& args) {
    std::string cmd = "'" + std::string(VIGILOG_BIN_DIR) +
                      "/vigilog-cli' --config-dir '" +
                      (dir_ / "config").string() + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    const auto out = dir_ / "stdout", err = dir_ / "stderr";
    cmd += " >'" + out.string() + "' 2>'" + err.string() + "'";
    CliRun r;
    const int raw = std::system(cmd.c_str());
#ifdef _WIN32
    r.status = raw;
#else
    // On POSIX std::system returns a wait status, so the exit code is taken only on a normal exit.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
  }

  std::filesystem::path dir_;
};

}  // namespace vigilog::testing
