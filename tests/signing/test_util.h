// Small helpers shared by the signing tests: private temporary folders,
// whole-file reads and writes, and a scoped environment variable.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace vigilog::testing {

class TempDir {
 public:
  explicit TempDir(const std::string& name = "vigilog signing") {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            (name + " " + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& s) const {
    return path_ / s;
  }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& p,
                      const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

// Waits for a file that another process writes; the tests give no timing,
// so this waits as long as it takes (ctest's own limit ends a hung test).
inline void AwaitFile(const std::filesystem::path& p) {
  while (!std::filesystem::exists(p))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& p)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~ScopedCurrentDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

inline std::filesystem::path BinDir() { return VIGILOG_BIN_DIR; }
inline std::filesystem::path FakeProcessor() {
  return BinDir() / "vigilog_fake_logproc";
}

}  // namespace vigilog::testing
