// An output file that appears at its path only when it is complete: written
// to a new file beside the target, then renamed over it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "file_replace.h"

namespace logproc {

class TempOutput {
 public:
  TempOutput() = default;
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;
  ~TempOutput();  // removes the temporary file unless committed

  // Creates the temporary file in the target's folder; refuses a target
  // that is read-only.
  bool Create(const std::filesystem::path& target, std::string* error);
  void Write(std::string_view bytes) {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Appends the whole content of another file.
  bool Append(const std::filesystem::path& path);
  // Flushes and closes the temporary file, leaving it in place to be read
  // back (scratch data); it still goes with this object. False if writing
  // failed.
  bool Close() {
    out_.close();
    return !out_.fail();
  }
  // Flushes, closes and renames over the target (its permissions and owner
  // kept, the data on the disk first); false (temporary removed) on failure.
  bool Commit(std::string* error);
  void Abandon();

  const std::filesystem::path& TempPath() const { return temp_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::ofstream out_;
  InUseMark in_use_;
  std::vector<char> buffer_;
  bool committed_ = false;
};

// A new, empty file beside `near` with a unique name (for scratch data).
std::filesystem::path CreateScratchFile(const std::filesystem::path& near,
                                        std::string* error);

}  // namespace logproc
