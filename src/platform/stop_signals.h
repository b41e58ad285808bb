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

// The program has finished its work after a stop request. On Windows the
// console's close, log-off and shutdown notices end the process as soon as
// their handler returns: the handler waits (a few seconds at most) for this
// call, so that the last write is made first.
void StopHandled();

}  // namespace vigilog
