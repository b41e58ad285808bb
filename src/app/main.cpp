// vigilog: the desktop program. Shows the splash, builds the main window,
// opens the start-up log and runs the message loop.
#include <QApplication>

#include "app/app_info.h"
#include "app/main_window.h"
#include "app/splash_window.h"
#include "platform/paths.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(vigilog::app::kMainWindowTitle);
  QApplication::setApplicationDisplayName(vigilog::app::kMainWindowTitle);

  const std::filesystem::path config_dir = vigilog::ConfigDir({});
  const vigilog::Options options =
      vigilog::ReadOptions(config_dir / vigilog::kOptionsFileName);

  auto* splash = new vigilog::app::SplashWindow(
      QString::fromStdString(options.recentfile));
  splash->show();
  QApplication::processEvents();  // painted at once, before the window is built

  vigilog::app::MainWindow window(config_dir, splash);
  window.AutoOpen();
  window.show();
  return QApplication::exec();
}
