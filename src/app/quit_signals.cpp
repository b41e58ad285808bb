// The termination signals of Linux, turned into a call on the user-interface
// thread: the handler only writes one byte into a socket pair (the one thing
// a signal handler may safely do here), and a socket notifier reads it.
#include "app/quit_signals.h"

#include <QObject>

#ifndef _WIN32
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vigilog::app {

#ifndef _WIN32
namespace {

int g_signal_fds[2] = {-1, -1};  // [0] written by the handler, [1] read by Qt

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_signal_fds[0], &byte, 1);
  errno = saved;
}

bool InstallHandlers() {
  if (g_signal_fds[0] >= 0) return true;
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
  for (int fd : fds) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);  // the log processor does not inherit them
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  g_signal_fds[0] = fds[0];
  g_signal_fds[1] = fds[1];
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    if (::sigaction(signal, &action, nullptr) != 0) return false;
  }
  return true;
}

}  // namespace

bool InstallQuitSignals(QObject* context, std::function<void()> on_signal) {
  if (!InstallHandlers()) return false;
  auto* notifier = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context,
                   [on_signal = std::move(on_signal)] {
                     char bytes[16];
                     ssize_t n;
                     int received = 0;
                     while ((n = ::read(g_signal_fds[1], bytes, sizeof bytes)) > 0) {
                       received += static_cast<int>(n);
                     }
                     for (int i = 0; i < received; ++i) on_signal();
                   });
  return true;
}

#else

bool InstallQuitSignals(QObject*, std::function<void()>) { return false; }

#endif

}  // namespace vigilog::app
