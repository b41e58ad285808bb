// vigilog: the desktop program. Shows the splash, builds the main window,
// opens the start-up log and runs the message loop.
#include <QApplication>
#include <QIcon>

#include "app/app_info.h"
#include "app/main_window.h"
#include "app/qt_translation.h"
#include "app/quit_signals.h"
#include "app/session_end.h"
#include "app/splash_window.h"
#include "platform/paths.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(vigilog::app::kMainWindowTitle);
  QApplication::setApplicationDisplayName(vigilog::app::kMainWindowTitle);
  // The icon of the window and the task bar; on Linux the desktop entry
  // (vigilog.desktop) names the same icon.
  Q_INIT_RESOURCE(icons);  // the icons live in the program's library
  QIcon icon;
  for (int size : {16, 32, 48, 64, 256}) {
    icon.addFile(QStringLiteral(":/icons/vigilog-%1.png").arg(size), QSize(size, size));
  }
  QApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QStringLiteral("vigilog"));
  // File dialogs, message boxes and standard buttons in Russian, as the
  // program's own texts are.
  vigilog::app::InstallQtTranslation();

  const std::filesystem::path config_dir = vigilog::ConfigDir({});
  const vigilog::Options options =
      vigilog::ReadOptions(config_dir / vigilog::kOptionsFileName);

  // `vigilog path/to/server.log` opens that log instead of the recent one.
  const QString command_line_log =
      vigilog::app::MainWindow::CommandLineLog(QApplication::arguments());
  auto* splash = new vigilog::app::SplashWindow(
      command_line_log.isEmpty() ? QString::fromStdString(options.recentfile)
                                 : command_line_log);
  splash->show();
  QApplication::processEvents();  // painted at once, before the window is built

  vigilog::app::MainWindow window(config_dir, splash);
  // A logout or `kill` closes the program as its close button does (Linux),
  // and so does the end of the Windows session.
  vigilog::app::InstallQuitSignals(&window, [&window] { window.CloseOnRequest(); });
  vigilog::app::InstallSessionEnd(&window, [&window] { window.EndSession(); });
  window.AutoOpen(command_line_log);
  window.show();
  return QApplication::exec();
}
