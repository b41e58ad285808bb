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

#include "support/env.h"
#include "support/temp_dir.h"

namespace vigilog::testing {

// The signing tests' folders have a blank in their name: the programs they
// run must take such paths.
class SigningDir : public TempDir {
 public:
  SigningDir(std::string_view name = "vigilog signing") : TempDir(name) {}
};

// Waits for a file that another process writes; the tests give no timing,
// so this waits as long as it takes (ctest's own limit ends a hung test).
// Asking for the file may fail for a moment while the writer renames it into
// place (Wine says so with an error); that is waited out like its absence.
inline void AwaitFile(const std::filesystem::path& p) {
  std::error_code ec;
  while (!std::filesystem::exists(p, ec))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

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
#ifdef _WIN32
  return BinDir() / "vigilog_fake_logproc.exe";
#else
  return BinDir() / "vigilog_fake_logproc";
#endif
}

}  // namespace vigilog::testing
