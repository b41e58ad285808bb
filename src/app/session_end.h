// Ending the desktop session on Windows (log-off, shutdown, restart) closes
// the program as its close button does, as the quit signals do on Linux.
#pragma once

#include <functional>

class QObject;

namespace vigilog::app {

// Calls `on_session_end` on the user-interface thread when Windows asks the
// program to end with the session (WM_QUERYENDSESSION, which Qt turns into
// commitDataRequest), and once more when the session really ends
// (WM_ENDSESSION, Qt's aboutToQuit), after which Windows ends the process
// without returning to the event loop: the call must have written what is
// to be kept by the time it returns. Connected while `context` lives.
// Returns false where there is no such event (Linux: the quit signals).
bool InstallSessionEnd(QObject* context, std::function<void()> on_session_end);

}  // namespace vigilog::app
