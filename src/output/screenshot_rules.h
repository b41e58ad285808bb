// The screenshot's rules without the picture: the file name, the target
// folder, and which player-data lines ImprintPlayerData prints.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "settings/options.h"

namespace vigilog {

// Nick + "_screen.png", with every character a file name may not hold
// (\ / : * ? " < > | and control characters) replaced by "_", so a nick can
// never name another folder.
std::string ScreenshotFileName(std::string_view nick);

struct ScreenshotTarget {
  std::filesystem::path folder;
  bool create_folder =
      false;  // `folderscr` is created when missing (last level only)
  std::filesystem::path file;  // folder / file name
};
// `scrtolog`: the log's folder. `scrtofold`: `folderscr`; an empty
// `folderscr` falls back to the log's folder rather than the drive's root.
ScreenshotTarget ScreenshotTargetFor(const Options& options,
                                     const std::string& log_path_utf8,
                                     std::string_view nick);

// The lines ImprintPlayerData writes under the picture, in order: the
// session id cut out, and a line printed only when its text up to "(ping:"
// differs from the previous line's.
std::vector<std::string> ImprintLines(
    const std::vector<std::string>& player_data);

}  // namespace vigilog
