// Replacing a file with a finished temporary file beside it, as the atomic
// replace of the settings does: a file the user made read-only is refused,
// the replaced file's permissions and owner carry over, and the data is on
// the disk before the rename makes it the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace logproc {

// False (with the reason) when `target` exists and is read-only.
bool MayReplace(const std::filesystem::path& target, std::string* error);

// Flushes `temp` to the disk, gives it the permissions and owner of an
// existing `target`, and renames it over `target`.
bool ReplaceWithTemporary(const std::filesystem::path& temp,
                          const std::filesystem::path& target,
                          std::string* error);

// Marks a temporary file of ours as in use while it is written, so that the
// clean-up of another run leaves it alone. Released before the file is
// renamed or removed.
class InUseMark {
 public:
  InUseMark() = default;
  InUseMark(const InUseMark&) = delete;
  InUseMark& operator=(const InUseMark&) = delete;
  ~InUseMark() { Release(); }
  // False when `path` is no longer there to mark (another run's clean-up
  // took it) or cannot be marked.
  bool Mark(const std::filesystem::path& path);
  void Release();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// Whether `name` is a temporary file of ours for a file named `target_name`:
// "." + target name + "." + digits + ".tmp".
bool IsTemporaryNameFor(std::string_view name, std::string_view target_name);

// Removes the temporary files of ours for `target` that no run holds: what a
// run that was killed (or a power cut) left behind.
void RemoveStaleTemporaries(const std::filesystem::path& target);

}  // namespace logproc
