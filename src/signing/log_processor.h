// One run of the log processor (VerifiModul): start it without a shell in the
// log's folder, capture its report in a temporary file of this run alone,
// wait (stoppably) and decide by the last line that holds the marker.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vigilog {

inline constexpr std::string_view kLogProcessorName = "stalker_logproc";
inline constexpr std::string_view kVerificationMarker = "Verification:";
inline constexpr std::string_view kSaveLogMarker = "Save log:";
inline constexpr std::string_view kSuccessToken = "Ok!";
inline constexpr std::string_view kVerificationFailureCaption =
    "Ошибка верификации";
inline constexpr std::string_view kSaveFailureCaption = "Ошибка сохранения";
// The reason on the processor's failure line ("Verification: failed - no
// public key") when it found no key it could use: it then judged nothing.
inline constexpr std::string_view kNoPublicKeyReason = "no public key";

struct LogProcessorRun {
  std::filesystem::path working_directory;
  // A bare name is looked up beside our executable, then on PATH (never in
  // the current folder); an absolute path is used as it is.
  std::string program = std::string(kLogProcessorName);
  std::vector<std::string> arguments;  // each one argument, whatever it holds
  std::string marker;
  std::string failure_caption;
  // When set, gets the report's lines: a copy's verdict is read from them.
  std::vector<std::string>* report_lines = nullptr;
};

// Shows the start failure (caption, the system's text) and returns when the
// user has closed it.
using StartFailureHandler =
    std::function<void(const std::string& caption, const std::string& text)>;

// Thrown when a stop request ended the run (the child is ended first).
class LogProcessorStopped : public std::runtime_error {
 public:
  LogProcessorStopped() : std::runtime_error("log processor run stopped") {}
};

// True when the processor's report says success. A start failure goes to
// `on_start_failure` and gives false. Errors of the run itself (no temporary
// file, unreadable report) throw std::exception; a stop throws
// LogProcessorStopped. The temporary file is removed in every case.
bool RunLogProcessor(const LogProcessorRun& run, std::stop_token stop,
                     const StartFailureHandler& on_start_failure);

// What a run's report said, beyond success.
struct LogProcessorVerdict {
  bool ok = false;
  // The processor could not use its public key (missing or garbled), so a
  // failure says nothing about the log.
  bool no_public_key = false;
  // Where the processor that ran looks for that key (empty when it never
  // started).
  std::filesystem::path public_key_path;
};

// RunLogProcessor with the verdict in full; the same errors and stops.
LogProcessorVerdict RunLogProcessorForVerdict(
    const LogProcessorRun& run, std::stop_token stop,
    const StartFailureHandler& on_start_failure);

// The report's lines: a byte-order mark decides UTF-8 or UTF-16, other text is
// Windows-1251; a line ends at CR LF, LF or CR. Returned as UTF-8.
std::vector<std::string> ReportLines(std::string_view bytes);

// The marker rule: the last line that contains `marker` decides, and it says
// success when it contains "Ok!" (both case-sensitive). No such line: false.
bool MarkerLineSaysOk(const std::vector<std::string>& lines,
                      std::string_view marker);

// The line that decides says failure, and the reason is that the processor
// had no usable public key.
bool MarkerLineSaysNoPublicKey(const std::vector<std::string>& lines,
                               std::string_view marker);

// The processor reads its public key beside its own executable (symbolic
// links followed), named after it with ".pub": stalker_logproc(.exe) ->
// stalker_logproc.pub.
std::filesystem::path PublicKeyPathOf(const std::filesystem::path& processor);

// The folder of a log (its working directory) and its bare file name.
struct LogLocation {
  std::filesystem::path folder;
  std::string file_name;  // UTF-8
};
LogLocation LocateLog(const std::filesystem::path& current_log_path);

// The two runs the jobs make, for CurrentLogPath (and the nick and target).
LogProcessorRun VerificationRun(const std::filesystem::path& current_log_path);
LogProcessorRun SaveLogRun(const std::filesystem::path& current_log_path,
                           const std::string& nick,
                           const std::filesystem::path& target_path);

}  // namespace vigilog
