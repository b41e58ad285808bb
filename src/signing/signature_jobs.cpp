// The verification and signed-save jobs: their bar changes in order.
#include "signing/signature_jobs.h"

#include <condition_variable>
#include <mutex>

#include "platform/process.h"
#include "signing/copy_report.h"

namespace vigilog {

void InterruptibleSleep(std::chrono::milliseconds duration,
                        std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any cv;
  std::unique_lock lock(mutex);
  cv.wait_for(lock, stop, duration, [] { return false; });
}

namespace {

std::string Text(std::string_view s) { return std::string(s); }

// The verdict on a signed log whose signature held: an original, a copy that
// proves it holds all of its player's lines, or a copy that cannot prove it
// (its original was signed before per-player lists), which gets no tick.
BarUpdate AuthenticUpdate(const std::vector<std::string>& report,
                          const std::string& signature_date) {
  const CopyReport copy = ParseCopyReport(report);
  switch (copy.kind) {
    case CopyReport::Kind::kNone:
      return {.image = StatusImage::kTick,
              .status = Text(kBarAuthentic),
              .date = signature_date};
    case CopyReport::Kind::kComplete:
      return {.image = StatusImage::kTick,
              .status = CopyStatusText(copy),
              .date = signature_date};
    case CopyReport::Kind::kUnproven:
      break;
  }
  return {.image = StatusImage::kCross,
          .status = CopyStatusText(copy),
          .date = std::string()};
}

// The same file, unchanged as far as a stamp tells: its identity, size and
// modification time. The status-change time is left out, as a change of
// permissions or links leaves the text as it was.
bool SameFileVersion(const FileStamp& a, const FileStamp& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode &&
         a.size == b.size && a.mtime_ns == b.mtime_ns;
}

}  // namespace

void RunVerification(const VerificationInput& input,
                     const SignatureJobHooks& hooks, std::stop_token stop) {
  auto bar = [&](BarUpdate u) {
    if (hooks.on_bar) hooks.on_bar(input.generation, u);
  };
  try {
    bar({.progress_visible = true,
         .image = StatusImage::kCross,
         .status = Text(kBarChecking),
         .date = std::string()});
    // The processor opens the log by its name; only a file that is the one
    // loaded before and after its run is the file it judged.
    auto still_loaded_file = [&input] {
      return !input.loaded_file ||
             SameFileVersion(*input.loaded_file,
                             StampFile(input.current_log_path));
    };
    LogProcessorVerdict verdict;
    std::vector<std::string> report;
    bool changed = !still_loaded_file();
    if (!changed) {
      LogProcessorRun run = VerificationRun(input.current_log_path);
      run.program = hooks.program;
      run.report_lines = &report;
      verdict = RunLogProcessorForVerdict(run, stop, hooks.on_start_failure);
      changed = !still_loaded_file();
    }
    if (changed) {
      bar({.image = StatusImage::kCross,
           .status = Text(kBarLogChanged),
           .date = std::string()});
    } else if (verdict.ok) {
      bar(AuthenticUpdate(report, input.signature_date));
    } else if (verdict.no_public_key) {
      // Not a forgery: the log was never checked. Say where the key belongs.
      std::error_code ec;
      const bool present = std::filesystem::exists(verdict.public_key_path, ec);
      bar({.image = StatusImage::kCross,
           .status = Text(present ? kBarKeyUnreadable : kBarKeyMissing),
           .date = PathToUtf8(verdict.public_key_path)});
    } else {
      bar({.image = StatusImage::kCross,
           .status = Text(kBarNotAuthentic),
           .date = std::string()});
    }
    bar({.progress_visible = false});
  } catch (...) {
    // An error or a stop ends the job without a verdict; the end handler
    // below tells the user so.
  }
  bar({.progress_visible = false, .end_of_verification = true});
}

void RunSaveVerificated(const SaveVerificatedInput& input,
                        const SignatureJobHooks& hooks, std::stop_token stop) {
  auto bar = [&](BarUpdate u) {
    if (hooks.on_bar) hooks.on_bar(input.generation, u);
  };
  bar({.progress_visible = true,
       .status = Text(kBarSaving),
       .date = std::string()});
  bool saved = false;
  std::vector<std::string> report;
  try {
    LogProcessorRun run = SaveLogRun(input.current_log_path,
                                     input.selected_nick, input.target_path);
    run.program = hooks.program;
    run.report_lines = &report;
    saved = RunLogProcessor(run, stop, hooks.on_start_failure);
  } catch (const LogProcessorStopped&) {
    return;  // program exit or a newer load: nobody is left to tell
  } catch (...) {
    // A failed run is a copy not saved; it must not leave "Идет сохранение"
    // and a moving progress bar behind for ever.
    saved = false;
  }
  if (saved) {
    bar({.status = Text(kBarSaved)});
  } else {
    // A text that is no nick of the log gets no copy: say so.
    bar({.image = StatusImage::kCross,
         .status = SaysNoSuchPlayer(report, kSaveLogMarker)
                       ? Text(kBarNotSaved) + ": " + Text(kBarNoSuchPlayer)
                       : Text(kBarNotSaved),
         .date = std::string()});
  }
  bar({.progress_visible = false});
  const JobPause& pause =
      hooks.pause ? hooks.pause : JobPause(InterruptibleSleep);
  pause(kSaveOutcomePause, stop);
  if (stop.stop_requested()) return;
  bar({.image = StatusImage::kTick,
       .status = input.status_before,
       .date = input.date_before});
}

std::jthread StartVerification(VerificationInput input,
                               SignatureJobHooks hooks) {
  return std::jthread([input = std::move(input),
                       hooks = std::move(hooks)](std::stop_token stop) {
    LowerCurrentThreadPriority();
    RunVerification(input, hooks, stop);
  });
}

std::jthread StartSaveVerificated(SaveVerificatedInput input,
                                  SignatureJobHooks hooks) {
  return std::jthread([input = std::move(input),
                       hooks = std::move(hooks)](std::stop_token stop) {
    LowerCurrentThreadPriority();
    RunSaveVerificated(input, hooks, stop);
  });
}

}  // namespace vigilog
