// The processor gets the archive and the key as arguments of their own (no
// shell); its report goes to a temporary file of this run, removed after.
#include "keep/seal_archive.h"

#include <exception>
#include <stop_token>
#include <system_error>

#include "index/indexer.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "signing/log_processor.h"

namespace vigilog {

// Resolves the processor, then runs it as "sign --secret-key <key> -- <archive>" at the lowest
// priority and waits for it. Returns empty text on exit code 0, else a text naming the archive and
// the failure.
std::string SignArchive(const std::filesystem::path& archive,
                        const std::filesystem::path& secret_key,
                        const std::string& program) {
  ProcessSpec spec;
  const std::filesystem::path as_given = PathFromUtf8(program);
  // A bare or relative name goes through FindProgram; an empty result means it was not found.
  spec.program = as_given.is_absolute() ? as_given : FindProgram(program);
  if (spec.program.empty())
    return PathToUtf8(archive) + ": не подписан: " + program + ": " + ProgramNotFoundText();
  // Both paths are made absolute because the process runs in the archive's folder, not the current
  // one. "--" keeps an archive path that begins with '-' from being read as an option.
  spec.arguments = {"sign", "--secret-key", PathToUtf8(std::filesystem::absolute(secret_key)),
                    "--", PathToUtf8(std::filesystem::absolute(archive))};
  // An archive given without a folder runs the processor in ".".
  spec.working_directory = archive.parent_path().empty() ? std::filesystem::path(".")
                                                         : archive.parent_path();
  spec.lowest_priority = true;
  std::filesystem::path report;
  try {
    report = CreateUniqueTempFile("vigilog-keep-");
  } catch (const std::exception& e) {
    return PathToUtf8(archive) + ": не подписан: " + e.what();
  }
  spec.stdout_file = report;
  const ProcessOutcome outcome = RunProcess(spec, std::stop_token());
  std::error_code ec;
  // The report is removed whatever the outcome, and its content is never read. A failed removal is
  // ignored.
  std::filesystem::remove(report, ec);
  if (!outcome.started)
    return PathToUtf8(archive) + ": не подписан: " + outcome.start_error;
  if (outcome.exit_code != 0)
    return PathToUtf8(archive) + ": не подписан: обработчик логов завершился с кодом " +
           std::to_string(outcome.exit_code);
  return {};
}

// Per-log failures from IndexFolder become "path: error" texts. Any exception becomes one text
// naming the database.
std::vector<std::string> IndexArchives(const std::filesystem::path& dir,
                                       const std::filesystem::path& db) {
  std::vector<std::string> errors;
  try {
    IndexRequest request;
    request.dir = dir;
    request.db_path = db;
    const IndexSummary summary = IndexFolder(request);
    for (const FailedLog& f : summary.failed) errors.push_back(f.path + ": " + f.error);
  } catch (const std::exception& e) {
    errors.push_back(PathToUtf8(db) + ": индекс не обновлён: " + e.what());
  }
  return errors;
}

}  // namespace vigilog
