// End-to-end fixture for the shot commands of vigilog-cli: a folder of its
// own with options.ini, a Clear Sky weapon table and logs, and a runner for
// the built program.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/cp1251.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace vigilog::testing {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

class ShotsCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("vigilog_shots_cli_" + std::string(info->test_suite_name()) + "_" +
            info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "config");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Writes UTF-8 text as the Windows-1251 bytes a server or the editor writes.
  std::filesystem::path Write(const std::string& name,
                              const std::string& utf8) {
    const std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << Utf8ToCp1251(utf8);
    return p;
  }
  void Options(const std::string& body) {
    Write("config/options.ini", "[options]\r\n" + body);
  }
  void ClearSkyTable(const std::string& body) { Write("config/SCSu.su", body); }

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
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    r.out = Read(out);
    r.err = Read(err);
    return r;
  }

  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::filesystem::path dir_;
};

// (mp_wpn_abc, 0.10): HitPower "0.5; 0.55", HitImpulse "100.00", title
// "ABC-74".
inline const char* kClearSkyTable =
    "[wpn_CS]\r\n1=mp_wpn_abc\r\n"
    "[op_AP]\r\n1=0.10\r\n"
    "[mp_wpn_abc]\r\n0.10=0.5; 0.55\r\nmp_wpn_abc=ABC-74\r\n"
    "[0.10]\r\nmp_wpn_abc=100.00\r\n"
    "[mp_wpn_bad]\r\n0.10=abc\r\n";

}  // namespace vigilog::testing
