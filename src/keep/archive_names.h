// Names of session archives: "<log name>_<YYYY-MM-DD_hh-mm-ss>.log", with
// "_2", "_3", ... when a name is taken, so that no archive is overwritten.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace vigilog {

// The name of the archive of a session of `log` first seen at `when`
// (local time), and the number of the try (1: no suffix).
std::string ArchiveName(const std::filesystem::path& log, std::time_t when, int attempt);

// The newest archive of `log` in `dir` by the time and number in its name;
// nullopt when there is none (or the folder cannot be listed).
std::optional<std::filesystem::path> NewestArchive(const std::filesystem::path& dir,
                                                   const std::filesystem::path& log);

// The lock file that keeps a second keeper of `log` off `dir`.
std::filesystem::path KeeperLockPath(const std::filesystem::path& dir,
                                     const std::filesystem::path& log);

}  // namespace vigilog
