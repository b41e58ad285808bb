// Listing a folder's logs; the extension rule is the loading pass's own.
#include "index/log_files.h"

#include <algorithm>

#include "log/open_file_log.h"

namespace vigilog {

std::filesystem::path IndexPathOf(const std::filesystem::path& path) {
  return std::filesystem::absolute(path).lexically_normal();
}

bool LiesIn(const std::filesystem::path& path, const std::filesystem::path& dir,
            bool recursive) {
  const std::filesystem::path rel = path.lexically_relative(dir);
  if (rel.empty() || *rel.begin() == "..") return false;
  return recursive || std::distance(rel.begin(), rel.end()) == 1;
}

FolderLogs ListLogs(const std::filesystem::path& dir, bool recursive) {
  namespace fs = std::filesystem;
  FolderLogs out;
  const fs::path root = IndexPathOf(dir);
  auto consider = [&out](const fs::directory_entry& e) {
    std::error_code ec;
    // A link whose target is away is a log that cannot be read now: it is
    // named as failed and tried again by the next run.
    if (!e.is_regular_file(ec) && !(e.is_symlink(ec) && !e.is_directory(ec)))
      return;
    if (!CheckLogExtension(e.path())) out.logs.push_back(e.path());
  };
  if (!recursive) {
    for (const fs::directory_entry& e : fs::directory_iterator(root)) consider(e);
  } else {
    // Symbolic links to folders are not followed, so a link to a parent
    // cannot loop; a subfolder we may not enter is passed by (its logs stay
    // in the index: they have not vanished).
    std::error_code ec;
    fs::recursive_directory_iterator it(
        root, fs::directory_options::skip_permission_denied, ec);
    const fs::recursive_directory_iterator end;
    if (ec) throw fs::filesystem_error("", root, ec);
    for (; it != end; it.increment(ec)) {
      if (ec) {
        out.unlisted.emplace_back(root, ec.message());
        break;
      }
      consider(*it);
    }
  }
  for (fs::path& p : out.logs) p = p.lexically_normal();
  std::sort(out.logs.begin(), out.logs.end());
  return out;
}

}  // namespace vigilog
