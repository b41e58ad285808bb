// Closing the program from outside as its close button does: on Linux, the
// signals that a session logout, a terminal's Ctrl+C or `kill` send
// (SIGTERM, SIGINT, SIGHUP) reach the user-interface thread as a call.
#pragma once

#include <functional>

class QObject;

namespace vigilog::app {

// Installs the handlers of SIGTERM, SIGINT and SIGHUP (the first call of the
// process; later calls only add their receiver). `on_signal` runs on the
// user-interface thread, once for each signal received, while `context`
// lives. Returns false where the platform has no such signals (Windows) or
// the handlers cannot be installed.
bool InstallQuitSignals(QObject* context, std::function<void()> on_signal);

}  // namespace vigilog::app
