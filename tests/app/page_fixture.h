// Loads a log through the core's loading pass into an AppState and hands it
// to the pages, as the main window's open sequence does.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "log/open_file_log.h"

namespace vigilog::app::testing {

// Writes UTF-8 lines with a byte-order mark (so the pass decodes them as UTF-8).
inline void WriteLog(const QString& path, const std::vector<std::string>& lines) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("\xEF\xBB\xBF");
  for (const std::string& line : lines) {
    f.write(line.data(), static_cast<qint64>(line.size()));
    f.write("\r\n");
  }
}

// Runs the pass on `path`; false when it refused the file.
template <typename... Pages>
bool LoadInto(AppState& state, const std::filesystem::path& path, bool open_sequence, Pages*... pages) {
  LoadRequest request;
  request.path = path;
  request.edition = EditionSettings{false, false, true, false};
  request.hlhit = state.options.hlhit;
  request.hlhim = state.options.hlhim;
  if (!open_sequence) {
    request.kill_format = state.log.kill_format;
    request.game_build = state.log.game_build;
  }
  LoadResult result = OpenFileLog(request);
  if (result.status != LoadStatus::kOk) return false;
  if (open_sequence) (pages->OnLogCleared(), ...);
  AdoptLoad(state, std::move(result));
  (pages->OnLogLoaded(), ...);
  return true;
}

}  // namespace vigilog::app::testing
