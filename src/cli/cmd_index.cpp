// vigilog-cli index DIR: adds a folder's logs to the identity index.
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/index_path.h"
#include "cli/progress_bar.h"
#include "index/index_error.h"
#include "index/index_store.h"
#include "index/indexer.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace vigilog::cli {

// --db wins when given. Otherwise the index file sits in the resolved configuration folder under
// kIndexFileName.
std::filesystem::path IndexDbPath(const CommonOptions& common,
                                  const std::string& db_option) {
  if (!db_option.empty()) return PathFromUtf8(db_option);
  return ResolveConfigDir(common) / kIndexFileName;
}

namespace {

// Failed logs appear as path and error objects, in the summary's order.
nlohmann::ordered_json SummaryJson(const IndexSummary& s) {
  nlohmann::ordered_json failed = nlohmann::ordered_json::array();
  for (const FailedLog& f : s.failed)
    failed.push_back({{"path", f.path}, {"error", f.error}});
  return {{"indexed", s.indexed},
          {"unchanged", s.unchanged},
          {"removed", s.removed},
          {"failed", failed}};
}

}  // namespace

void AddIndexCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd = app.add_subcommand(
      "index",
      "add every log (.log, .txt) of a folder to the identity index; a later "
      "run reads only new or changed logs and drops vanished ones");
  auto dir = std::make_shared<std::string>();
  auto db = std::make_shared<std::string>();
  auto recursive = std::make_shared<bool>(false);
  cmd->add_option("DIR", *dir, "folder of server logs")->required();
  cmd->add_option("--db", *db,
                  "index file (default: vigilog-index.sqlite in the "
                  "configuration folder)");
  cmd->add_flag("--recursive", *recursive, "take the subfolders' logs too");
  cmd->callback([&common, &exit_code, dir, db, recursive] {
    RunCommand(exit_code, [&]() -> int {
      // Both callbacks below lock this, since IndexFolder may call them from several threads.
      std::mutex console;  // the bar and the messages come from several threads
      // The bar draws only when the run is not quiet and stderr is a terminal.
      ProgressBar bar(!common.quiet && StderrIsTerminal());
      IndexRequest request;
      request.dir = PathFromUtf8(*dir);
      request.recursive = *recursive;
      request.db_path = IndexDbPath(common, *db);
      request.progress = [&](double f) {
        std::lock_guard lock(console);
        bar.Update(f);
      };
      request.failed = [&](const std::string& path, const std::string& error) {
        std::lock_guard lock(console);
        // The bar is cleared first, so the error does not land on a half-drawn bar line.
        bar.Clear();
        PrintError(path + ": " + error + " (лог пропущен, он будет прочитан "
                                         "при следующем обновлении индекса)");
      };
      IndexSummary summary;
      // Only IndexError and filesystem errors become a refused exit here. A filesystem error is
      // reported against the folder argument with its code's message.
      try {
        summary = IndexFolder(request);
      } catch (const IndexError& e) {
        bar.Clear();
        PrintError(e.what());
        return kExitRefused;
      } catch (const std::filesystem::filesystem_error& e) {
        bar.Clear();
        PrintError(*dir + ": " + e.code().message());
        return kExitRefused;
      }
      // The bar is cleared on success too, before the summary is printed.
      bar.Clear();
      if (common.json) {
        PrintJson(SummaryJson(summary));
      } else {
        std::cout << "Прочитано логов: " << summary.indexed
                  << ", без изменений: " << summary.unchanged
                  << ", удалено из индекса: " << summary.removed
                  << ", не прочитано: " << summary.failed.size() << '\n';
      }
      // Any failed log makes the exit refused, even when other logs were indexed.
      return summary.failed.empty() ? kExitOk : kExitRefused;
    });
  });
}

}  // namespace vigilog::cli
