// Stop requests through sigaction (POSIX) or SetConsoleCtrlHandler (Windows).
#include "platform/stop_signals.h"

#include <atomic>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <csignal>
#endif

namespace vigilog {
namespace {

std::atomic<bool> g_stop{false};
std::atomic<void (*)()> g_wake{nullptr};

void Request() {
  g_stop.store(true);
  if (auto wake = g_wake.load()) wake();
}

#ifdef _WIN32
HANDLE g_handled = nullptr;  // set by StopHandled

BOOL WINAPI OnConsoleControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      Request();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The system ends the process when this returns, and after about five
      // seconds in any case.
      Request();
      if (g_handled) WaitForSingleObject(g_handled, 4500);
      return TRUE;
    default:
      return FALSE;
  }
}
#else
void OnSignal(int) { Request(); }
#endif

}  // namespace

bool InstallStopSignals(void (*wake)()) {
  g_wake.store(wake);
#ifdef _WIN32
  if (!g_handled) g_handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
#else
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  return sigaction(SIGINT, &sa, nullptr) == 0 && sigaction(SIGTERM, &sa, nullptr) == 0;
#endif
}

bool StopRequested() { return g_stop.load(); }

void StopHandled() {
#ifdef _WIN32
  if (g_handled) SetEvent(g_handled);
#endif
}

}  // namespace vigilog
