// Screenshot file name, folder and imprint lines.
#include "output/screenshot_rules.h"

#include "log/pattern.h"
#include "output/file_name.h"
#include "platform/paths.h"
#include "players/whole_value.h"

namespace vigilog {

std::string ScreenshotFileName(std::string_view nick) {
  return FileNameFromNick(nick) + "_screen.png";
}

ScreenshotTarget ScreenshotTargetFor(const Options& options,
                                     const std::string& log_path_utf8,
                                     std::string_view nick) {
  ScreenshotTarget t;
  if (options.scrtofold && !options.folderscr.empty()) {
    // Only a folder from folderscr is marked for creation; the log's own folder is used as it is.
    t.folder = PathFromUtf8(options.folderscr);
    t.create_folder = true;
  } else {
    t.folder = PathFromUtf8(log_path_utf8).parent_path();
  }
  t.file = t.folder / PathFromUtf8(ScreenshotFileName(nick));
  return t;
}

std::vector<std::string> ImprintLines(
    const std::vector<std::string>& player_data) {
  // Group 1 is the bracketed id, such as "(session id: 42)" or "(player session_id: 7)". The
  // trailing ".+" requires more text after it.
  static const Pattern session(
      R"((\((player\s)?session[\s\_]id(\s)?\:\s[\d]+\)).+)");
  std::vector<std::string> printed;
  std::string g;
  std::string previous_prefix;
  for (std::string s : player_data) {
    std::string_view found =
        session.Group(s, 1);  // never empty when it matches
    // The last id found is kept in g and cut from every later line that contains it, including
    // lines that do not match the pattern.
    if (!found.empty()) g = std::string(found);
    if (!g.empty()) {
      std::size_t p = s.find(g);
      if (p != std::string::npos) {
        // The group and the two characters after it (usually ", ").
        std::size_t end = p + g.size();
        // Two code points are skipped, not two bytes, so a multi-byte character after the id is
        // cut whole.
        for (int k = 0; k < 2 && end < s.size(); ++k) {
          std::size_t len = 1;
          detail::DecodeAt(s, end, &len);
          end += len;
        }
        s.erase(p, end - p);
      }
    }
    std::size_t ping = s.find("(ping:");
    std::string prefix =
        ping == std::string::npos ? std::string() : s.substr(0, ping + 1);
    // previous_prefix starts empty, so a line without "(ping:" is dropped whenever the line before
    // it also had none. The first line is dropped too if it lacks "(ping:".
    if (prefix != previous_prefix) printed.push_back(s);
    previous_prefix = std::move(prefix);
  }
  return printed;
}

}  // namespace vigilog
