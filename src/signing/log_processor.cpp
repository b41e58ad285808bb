// The log processor run and the reading of its report.
#include "signing/log_processor.h"

#include <optional>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/process.h"
#include "text/cp1251.h"

namespace vigilog {

namespace {

// Removes the run's temporary file however the run ends.
struct TempFileGuard {
  std::filesystem::path path;
  ~TempFileGuard() {
    // The error_code overload keeps remove from throwing, which matters while an exception unwinds
    // the run.
    std::error_code ec;
    std::filesystem::remove(path,
                            ec);  // a file that will not go is left behind
  }
};

// Reads two bytes per unit, and a trailing odd byte is dropped. A high surrogate followed by a low
// one forms one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
std::string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned char a = static_cast<unsigned char>(bytes[i]);
    const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
    char32_t unit = big_endian ? (a << 8 | b) : (b << 8 | a);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const unsigned char c = static_cast<unsigned char>(bytes[i + 2]);
      const unsigned char d = static_cast<unsigned char>(bytes[i + 3]);
      const char32_t low = big_endian ? (c << 8 | d) : (d << 8 | c);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // The unpaired high surrogate becomes U+FFFD and i is not advanced, so the following unit
        // is decoded on its own.
        unit = 0xFFFD;
      }
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      unit = 0xFFFD;
    }
    AppendUtf8(unit, out);
  }
  return out;
}

}  // namespace

std::vector<std::string> ReportLines(std::string_view bytes) {
  std::string text;
  // A byte-order mark chooses the decoding: the UTF-8 mark is only stripped, the UTF-16 marks
  // choose the byte order, and text with no mark is read as CP1251.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    text.assign(bytes.substr(3));
  } else if (bytes.starts_with("\xFF\xFE")) {
    text = DecodeUtf16(bytes.substr(2), false);
  } else if (bytes.starts_with("\xFE\xFF")) {
    text = DecodeUtf16(bytes.substr(2), true);
  } else {
    text = Cp1251ToUtf8(bytes);
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // CR, LF and CRLF each end one line: "a\r\nb" gives {"a","b"}, while "a\n\nb" gives
    // {"a","","b"}. A break at the end adds no empty line.
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

namespace {

// Returns the last line containing the marker, or null when no line does; the functions below both
// judge by this line.
const std::string* DecidingLine(const std::vector<std::string>& lines,
                                std::string_view marker) {
  const std::string* last = nullptr;
  for (const std::string& line : lines)
    if (line.find(marker) != std::string::npos) last = &line;
  return last;
}

}  // namespace

bool MarkerLineSaysOk(const std::vector<std::string>& lines,
                      std::string_view marker) {
  const std::string* last = DecidingLine(lines, marker);
  return last != nullptr && last->find(kSuccessToken) != std::string::npos;
}

bool MarkerLineSaysNoPublicKey(const std::vector<std::string>& lines,
                               std::string_view marker) {
  const std::string* last = DecidingLine(lines, marker);
  // A line that also holds the success token never counts as a missing public key.
  return last != nullptr && last->find(kSuccessToken) == std::string::npos &&
         last->find(kNoPublicKeyReason) != std::string::npos;
}

std::filesystem::path PublicKeyPathOf(const std::filesystem::path& processor) {
  // The processor finds itself through the system, which names the file a
  // link points to, not the link.
  std::error_code ec;
  std::filesystem::path self = processor;
  // Only a symbolic link is resolved; if canonical fails, the given path is kept. Example:
  // "proc.exe" gives "proc.pub".
  if (std::filesystem::is_symlink(processor, ec)) {
    std::filesystem::path real = std::filesystem::canonical(processor, ec);
    if (!ec) self = std::move(real);
  }
  return self.replace_extension(".pub");
}

LogLocation LocateLog(const std::filesystem::path& current_log_path) {
  // Relative paths resolve against the current directory; the processor then runs in the log's
  // folder with just the file name.
  const std::filesystem::path full =
      std::filesystem::absolute(current_log_path);
  // parent_path keeps the root's separator ("D:\", "/") and drops any other
  // trailing one, as the working directory wants.
  return {full.parent_path(), PathToUtf8(full.filename())};
}

LogProcessorRun VerificationRun(const std::filesystem::path& current_log_path) {
  const LogLocation where = LocateLog(current_log_path);
  LogProcessorRun run;
  run.working_directory = where.folder;
  run.arguments = {where.file_name};
  run.marker = std::string(kVerificationMarker);
  run.failure_caption = std::string(kVerificationFailureCaption);
  return run;
}

LogProcessorRun SaveLogRun(const std::filesystem::path& current_log_path,
                           const std::string& nick,
                           const std::filesystem::path& target_path) {
  const LogLocation where = LocateLog(current_log_path);
  LogProcessorRun run;
  run.working_directory = where.folder;
  // The processor takes its arguments in this order: the log file name, the nick, and the UTF-8
  // target path.
  run.arguments = {where.file_name, nick, PathToUtf8(target_path)};
  run.marker = std::string(kSaveLogMarker);
  run.failure_caption = std::string(kSaveFailureCaption);
  return run;
}

bool RunLogProcessor(const LogProcessorRun& run, std::stop_token stop,
                     const StartFailureHandler& on_start_failure) {
  // Keeps only ok; the no-public-key flag and key path are dropped.
  return RunLogProcessorForVerdict(run, stop, on_start_failure).ok;
}

LogProcessorVerdict RunLogProcessorForVerdict(
    const LogProcessorRun& run, std::stop_token stop,
    const StartFailureHandler& on_start_failure) {
  // A file of this run alone: two jobs that overlap never read each other's
  // report, and nobody else can put a report in its place.
  TempFileGuard temp{CreateUniqueTempFile("vigilog-logproc-")};

  ProcessSpec spec;
  const std::filesystem::path as_given = PathFromUtf8(run.program);
  // A name that is not absolute is searched for; an empty result is reported as a start failure
  // below, not run.
  spec.program = as_given.is_absolute() ? as_given : FindProgram(run.program);
  spec.arguments = run.arguments;
  spec.working_directory = run.working_directory;
  spec.stdout_file = temp.path;
  spec.lowest_priority = true;

  ProcessOutcome outcome;
  if (spec.program.empty()) {
    outcome.start_error = ProgramNotFoundText();
  } else {
    outcome = RunProcess(spec, stop);
  }
  // A start failure goes to the handler and returns a default verdict; it is checked before
  // stopped, since a run that never started has no stop to report.
  if (!outcome.started) {
    if (on_start_failure)
      on_start_failure(run.failure_caption, outcome.start_error);
    return {};
  }
  // A stopped run throws instead of reading a report that may be incomplete; the guard still
  // deletes the file.
  if (outcome.stopped) throw LogProcessorStopped();

  // A missing or unreadable report is an I/O error, not a failed verdict.
  const std::optional<std::string> bytes = ReadWholeFile(temp.path);
  if (!bytes)
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            "log processor report");
  const std::vector<std::string> lines = ReportLines(*bytes);
  // The caller may ask for a copy of the decoded lines, for example to read a copy report from
  // them.
  if (run.report_lines) *run.report_lines = lines;
  LogProcessorVerdict verdict;
  verdict.ok = MarkerLineSaysOk(lines, run.marker);
  verdict.no_public_key = MarkerLineSaysNoPublicKey(lines, run.marker);
  // Derived from the resolved program path, so a program found by search gets its key path beside
  // the file actually run.
  verdict.public_key_path = PublicKeyPathOf(spec.program);
  return verdict;
}

}  // namespace vigilog
