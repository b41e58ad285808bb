// Ctrl+C and termination requests for the command-line programs: SIGINT and
// SIGTERM (POSIX), the console's Ctrl+C, Ctrl+Break and close (Windows) set
// a flag instead of ending the process, so that a long-running command ends
// cleanly.
#pragma once

namespace vigilog {

// Installs the handlers; `wake` (may be null) is called from the handler and
// must be async-signal-safe. Returns false when they cannot be installed.
bool InstallStopSignals(void (*wake)());

// True once a stop was requested.
bool StopRequested();

}  // namespace vigilog
