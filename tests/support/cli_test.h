// End-to-end fixture for vigilog-cli: a folder of its own per test (with a
// config/ folder for --config-dir), files written into it, and a runner for
// the built program that collects its exit status, standard output and error.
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

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class CliTest : public ::testing::Test {
 protected:
  // Passed as an argument, runs the program without --config-dir.
  static constexpr const char* kNoConfig = "--no-config";

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("vigilog_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "config");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  void Options(const std::string& body) { Write("config/options.ini", "[options]\r\n" + body); }

  // Runs vigilog-cli with --config-dir set to the test's own folder, in a
  // fixed locale so that the collation order of the players is known.
  CliRun Cli(const std::vector<std::string>& args) {
    std::string cmd = "LC_ALL=C.UTF-8 '" + std::string(VIGILOG_BIN_DIR) + "/vigilog-cli'";
    bool config = true;
    for (const auto& a : args) config = config && a != kNoConfig;
    if (config) cmd += " --config-dir '" + (dir_ / "config").string() + "'";
    for (const auto& a : args) {
      if (a != kNoConfig) cmd += " '" + a + "'";
    }
    const auto out = dir_ / "stdout", err = dir_ / "stderr";
    cmd += " >'" + out.string() + "' 2>'" + err.string() + "'";
    CliRun r;
    const int raw = std::system(cmd.c_str());
#ifdef _WIN32
    r.status = raw;
#else
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
  }

  std::filesystem::path dir_;
};

}  // namespace vigilog::testing
