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

#ifndef _WIN32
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
    r.out = ReadBytes(out);
    r.err = ReadBytes(err);
    return r;
  }

  std::optional<TempDir> temp_;
  std::filesystem::path dir_;  // temp_'s folder
};

}  // namespace vigilog::testing
