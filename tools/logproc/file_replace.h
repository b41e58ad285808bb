// Replacing a file with a finished temporary file beside it, as the atomic
// replace of the settings does: a file the user made read-only is refused,
// the replaced file's permissions and owner carry over, and the data is on
// the disk before the rename makes it the file.
#pragma once

#include <filesystem>
#include <string>

namespace logproc {

// False (with the reason) when `target` exists and is read-only.
bool MayReplace(const std::filesystem::path& target, std::string* error);

// Flushes `temp` to the disk, gives it the permissions and owner of an
// existing `target`, and renames it over `target`.
bool ReplaceWithTemporary(const std::filesystem::path& temp,
                          const std::filesystem::path& target,
                          std::string* error);

}  // namespace logproc
