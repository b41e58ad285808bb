// Starting a helper program without a shell: arguments passed one by one, a
// chosen working directory, standard output into a file, lowest priority, and
// a wait without time limit that a stop request ends by ending the child.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"  // PathFromUtf8, PathToUtf8

namespace vigilog {

struct ProcessSpec {
  std::filesystem::path program;  // full path; never looked up again
  std::vector<std::string>
      arguments;  // UTF-8, one entry per argument (no argv[0])
  std::filesystem::path working_directory;
  std::filesystem::path
      stdout_file;              // existing file that receives standard output
  bool lowest_priority = true;  // idle class on Windows, nice 19 elsewhere
};

struct ProcessOutcome {
  bool started = false;
  std::string start_error;  // the system's text for why it could not start
  bool stopped = false;     // a stop request ended the child
  int exit_code = -1;
};

// Starts the program (hidden window on Windows, standard input and error not
// supplied) and waits until it ends or `stop` is requested; on a stop request
// the child is ended before this returns.
ProcessOutcome RunProcess(const ProcessSpec& spec, std::stop_token stop);

// The file name of an executable on this platform: "name.exe" on Windows.
std::string ExecutableFileName(std::string_view name);

// Finds a program by its bare name: first beside the running executable, then
// in the absolute folders of PATH. The current folder is never searched (an
// empty or relative PATH entry is skipped), so a file planted next to a log
// cannot be run. Empty when not found.
std::filesystem::path FindProgram(std::string_view name);

// Creates a new, empty file of our own in the system's temporary folder
// (unique name, created exclusively, owner-only where the platform has modes).
// Throws std::system_error when it cannot.
std::filesystem::path CreateUniqueTempFile(std::string_view prefix);

// One argument quoted so that CommandLineToArgvW (and the C runtime) read it
// back as exactly one argument with the same text. Pure text work, so it is
// available (and tested) on every platform.
std::string QuoteWindowsArgument(std::string_view argument);

// Lowers the calling thread one step below normal priority.
void LowerCurrentThreadPriority();

// The platform's message text for a system error code (errno or GetLastError).
std::string SystemErrorText(int code);

// The system's text for "no such file", the start failure of a program that
// FindProgram did not find.
std::string ProgramNotFoundText();

// The running executable (empty when the platform will not say); its folder
// is ExecutableDir().
std::filesystem::path RunningExecutablePath();

}  // namespace vigilog
