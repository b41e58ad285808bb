// The Windows session end as Qt reports it: commitDataRequest when Windows
// asks whether the session may end, aboutToQuit when it ends.
#include "app/session_end.h"

#include <QGuiApplication>
#include <QObject>

#ifdef _WIN32
#include <QSessionManager>

#include <memory>
#endif

namespace vigilog::app {

#ifdef _WIN32

bool InstallSessionEnd(QObject* context, std::function<void()> on_session_end) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return false;
  // aboutToQuit also ends an ordinary close; only after the question of a
  // session end does it mean the session ends.
  auto asked = std::make_shared<bool>(false);
  QObject::connect(
      app, &QGuiApplication::commitDataRequest, context,
      [asked, on_session_end](QSessionManager&) {
        *asked = true;
        on_session_end();
      },
      Qt::DirectConnection);
  QObject::connect(
      app, &QCoreApplication::aboutToQuit, context,
      [asked, on_session_end] {
        if (*asked) on_session_end();
      },
      Qt::DirectConnection);
  return true;
}

#else

bool InstallSessionEnd(QObject*, std::function<void()>) { return false; }

#endif

}  // namespace vigilog::app
