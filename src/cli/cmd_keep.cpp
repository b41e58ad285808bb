// vigilog-cli keep LOG --archive DIR: mirrors every server session of the log
// into its own archive in DIR as the server writes it, until Ctrl+C (or, on
// Windows, Ctrl+Break, the console's close or the log-off).
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/index_path.h"
#include "keep/log_keeper.h"
#include "keep/seal_archive.h"
#include "platform/file_watch.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "platform/stop_signals.h"
#include "signing/log_processor.h"

namespace vigilog::cli {
namespace {

// The longest wait between two looks at the log, as `watch` has it.
constexpr std::chrono::milliseconds kPollEvery{500};

// Pointer through which the stop-signal handler reaches the FileWatch of RunKeep; it is set only
// while that watch is alive and cleared before RunKeep returns, so WakeWatch does nothing outside
// that span.
FileWatch* g_watch = nullptr;
void WakeWatch() {
  if (g_watch) g_watch->Wake();
}

// Local wall-clock time to the second, in the form YYYY-MM-DDTHH:MM:SS with no fraction, used to
// stamp every event line in both text and JSON output.
std::string TimeText() {
  const std::tm tm = LocalTime(std::time(nullptr));
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

// Filled by CLI11 in AddKeepCommand and held in a shared_ptr, so the values outlive the
// registration call and are read when the callback runs.
struct KeepOptions {
  std::string log;
  std::string archive;
  bool sign = false;
  std::string secret_key;
  bool index = false;
  std::string db;
};

// Writes one event: in JSON mode as one compact line on stdout, flushed at once so a reader sees
// each event as it happens; in text mode as a time-stamped line. Error events also go to
// PrintError, so in JSON mode an error yields both a JSON line and an error message.
void Report(const KeepEvent& e, bool json) {
  // Indexed by the integer value of KeepEventKind, so the order must follow the enum's order;
  // kError and kRefused both come out as "error".
  static constexpr const char* kNames[] = {"started", "grew", "session-closed", "error", "error"};
  const bool error = e.kind == KeepEventKind::kError || e.kind == KeepEventKind::kRefused;
  if (json) {
    nlohmann::ordered_json doc;
    doc["event"] = kNames[static_cast<int>(e.kind)];
    doc["archive"] = PathToUtf8(e.archive);
    doc["bytes"] = e.bytes;
    doc["time"] = TimeText();
    if (error) doc["message"] = e.message;
    const std::string line =
        doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // Non-error events are done here; an error falls through and is reported a second time by
    // PrintError.
    if (!error) return;
  }
  if (error) {
    PrintError(e.message);
    return;
  }
  std::string text;
  const std::string archive = TextValue(PathToUtf8(e.archive));
  switch (e.kind) {
    case KeepEventKind::kStarted:
      text = "архив сессии: " + archive + " (" + std::to_string(e.bytes) + " байт)";
      break;
    case KeepEventKind::kGrew:
      text = "записано: " + archive + " (" + std::to_string(e.bytes) + " байт)";
      break;
    case KeepEventKind::kSessionClosed:
      text = "сессия закрыта: " + archive + " (" + std::to_string(e.bytes) + " байт)";
      break;
    // Error kinds never get here because they return above; the default only keeps the switch
    // complete.
    default:
      break;
  }
  text = TimeText() + " " + text + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Checks the options, builds the keep request, then polls the keeper until a stop is requested or
// an archive is refused.
int RunKeep(const KeepOptions& o, const CommonOptions& common) {
  // The key check comes before the log or the archive folder is touched, so a bad command line
  // leaves nothing behind.
  if (o.sign && o.secret_key.empty()) {
    PrintError("--sign: нужен секретный ключ оператора: --secret-key FILE");
    return kExitUsage;
  }
  const std::filesystem::path log = PathFromUtf8(o.log);
  if (auto refused = CheckLogExtension(log)) {
    PrintError(o.log + ": " + refused->message_title + ": " + refused->message);
    return kExitRefused;
  }
  KeepRequest request;
  request.log = log;
  request.archive_dir = PathFromUtf8(o.archive);
  const std::filesystem::path key = PathFromUtf8(o.secret_key);
  // The index path is resolved only with --index; otherwise it stays empty and the closing hook
  // never uses it.
  const std::filesystem::path db = o.index ? IndexDbPath(common, o.db) : std::filesystem::path();
  // Runs for each archive the keeper closes: first signing, then indexing. Errors from both are
  // collected rather than stopping at the first. Indexing is given the archive's whole folder, not
  // the single file. `o` is captured by reference, which holds because the keeper dies inside
  // RunKeep.
  request.on_closed = [&o, key, db](const std::filesystem::path& archive) {
    std::vector<std::string> errors;
    if (o.sign) {
      if (std::string e = SignArchive(archive, key, std::string(kLogProcessorName)); !e.empty())
        errors.push_back(std::move(e));
    }
    if (o.index) {
      for (std::string& e : IndexArchives(archive.parent_path(), db)) errors.push_back(std::move(e));
    }
    return errors;
  };
  // The watch is published to g_watch before the stop signals are installed, so a signal that
  // arrives at once can already wake it.
  FileWatch watch(log);
  g_watch = &watch;
  InstallStopSignals(&WakeWatch);
  LogKeeper keeper(std::move(request));
  int status = kExitOk;
  // `last` is read before Poll, so a stop that comes during a poll still gets one full pass. The
  // loop ends on a refusal, or once a pass begun after a stop reports nothing more to read.
  for (;;) {
    // After a stop, one more look: the archive ends with the last line read.
    const bool last = StopRequested();
    bool more = false;
    for (const KeepEvent& e : keeper.Poll(more)) {
      Report(e, common.json);
      if (e.kind == KeepEventKind::kRefused) status = kExitRefused;
    }
    if (status != kExitOk || (last && !more)) break;
    // Sleeps only when the keeper has nothing pending and no stop is pending; a change to the file
    // or a stop signal cuts the wait short.
    if (!more && !StopRequested()) watch.Wait(kPollEvery);
  }
  // Cleared before `watch` is destroyed, so a late signal cannot wake a dead object.
  g_watch = nullptr;
  StopHandled();
  return status;
}

}  // namespace

void AddKeepCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd = app.add_subcommand(
      "keep", "mirror every server session of a log into an archive folder as it is written");
  auto o = std::make_shared<KeepOptions>();
  cmd->add_option("LOG", o->log, "server log (.log or .txt)")->required();
  cmd->add_option("--archive", o->archive, "folder of the session archives")->required();
  cmd->add_flag("--sign", o->sign, "sign each closed archive with the log processor");
  cmd->add_option("--secret-key", o->secret_key, "the operator's secret key for --sign");
  cmd->add_flag("--index", o->index, "add each closed archive to the identity index");
  cmd->add_option("--db", o->db, "identity index (default: vigilog-index.sqlite in the config folder)");
  cmd->callback([&common, &exit_code, o] {
    RunCommand(exit_code, [&] { return RunKeep(*o, common); });
  });
}

}  // namespace vigilog::cli
