// The logs of a folder for the index: every file the loading pass accepts by
// its extension, in the folder alone or with its subfolders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vigilog {

struct FolderLogs {
  std::vector<std::filesystem::path> logs;  // absolute, sorted
  // Where the walk of the subfolders broke off, with the system's error text.
  std::vector<std::pair<std::filesystem::path, std::string>> unlisted;
};

// Throws std::filesystem::filesystem_error when `dir` itself cannot be listed.
FolderLogs ListLogs(const std::filesystem::path& dir, bool recursive);

// The form of a path the index keys its logs by: absolute and normalised.
std::filesystem::path IndexPathOf(const std::filesystem::path& path);

// Whether `path` (an index key) lies in `dir` (an index key): directly, or
// anywhere below it with `recursive`.
bool LiesIn(const std::filesystem::path& path, const std::filesystem::path& dir,
            bool recursive);

}  // namespace vigilog
