// The main window: start with and without options.ini, the auto-open, the
// open sequence and its refusals, the Open dialog's memory, file drop,
// refresh, the edition question during a load, the tab rules and closing.
#include "app/main_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

#include "app/chat_model.h"
#include "app/chat_page.h"
#include "app/dossier_page.h"
#include "app/edition_dialog.h"
#include "app/frag_table_model.h"
#include "app/help_page.h"
#include "app/log_loader.h"
#include "app/quit_signals.h"
#include "app/settings_page.h"
#include "app/shots_page.h"
#include "app/splash_window.h"
#include "app/table_editor.h"
#include "app/value_label.h"
#include "app_test_support.h"
#include "settings/settings_store.h"

#ifndef _WIN32
#include <csignal>
#endif

using namespace vigilog;
using namespace vigilog::app;
using namespace vigilog::app::testing;

namespace {

// Turns LF into CR LF so every written options.ini has Windows line ends.
QByteArray Ini(const QString& body) {
  return body.toUtf8().replace("\n", "\r\n");
}

// What a refused or failed open must leave exactly as it was.
struct Snapshot {
  QString path_panel, edition_panel;
  std::uint64_t generation;
  std::string current_log_path;
  std::size_t players, kill_lines;
  int game_build;
  bool refresh;

  explicit Snapshot(MainWindow& w)
      : path_panel(w.path_panel()->value()),
        edition_panel(w.edition_panel()->value()),
        generation(w.state().generation),
        current_log_path(w.state().log.current_log_path),
        players(w.state().log.player_names.size()),
        kill_lines(w.state().log.kill_lines.size()),
        game_build(w.state().log.game_build),
        refresh(w.refresh_enabled()) {}
  // The defaulted comparison checks every member.
  bool operator==(const Snapshot&) const = default;
};

}  // namespace

// Each slot builds its own ScratchConfig and window, so no options.ini or load carries over
// between tests.
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void StartWithoutOptionsIniOpensNothingAndCloseWritesTheDefaults() {
    ScratchConfig config;
    {
      MainWindow w(config.fs());
      // ModalAnswerer handles each modal dialog with the given function and counts them. A count
      // of 0 proves no dialog was shown.
      ModalAnswerer none([](QWidget* dialog) { dialog->hide(); });
      w.AutoOpen();
      QCOMPARE(none.answered(), 0);
      QCOMPARE(w.path_panel()->value(), QString());
      QVERIFY(!w.refresh_enabled());
      QCOMPARE(w.pages()->count(), 6);
      const QStringList captions = {"Параметры выстрелов",
                                    "Расширенные данные игроков",
                                    "Просмотр оригинального лога",
                                    "Чат",
                                    "Настройки",
                                    "Веб-справка"};
      // The six page captions must appear in this order.
      for (int i = 0; i < 6; ++i) QCOMPARE(w.pages()->tabText(i), captions[i]);
      // Cancel is disabled because the settings page starts with nothing changed.
      QVERIFY(!w.settings_page()->cancel_button()->isEnabled());
      QVERIFY(!w.progress_bar()->isVisible());
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      QCOMPARE(w.frameGeometry().topLeft(), QPoint(100, 100));
      // Closing writes options.ini. The window is destroyed when the block ends, before the file
      // is read.
      w.close();
    }
    const QByteArray ini = ReadBytes(config.OptionsIni());
    QVERIFY(ini.contains("[MainForm]"));
    // An empty recentfile is accepted whether or not another line follows it.
    QVERIFY(ini.contains("recentfile=\r\n") || ini.endsWith("recentfile="));
    QVERIFY(ini.contains("asconsole=0"));
    QVERIFY(ini.contains("hlhit=0"));
    // With no options.ini, the window uses 100, 100 and 1180 × 620, and close stores those values.
    const MainFormGeometry g = ReadMainForm(config.fs() / "options.ini");
    QCOMPARE(g.left, 100);
    QCOMPARE(g.top, 100);
    QCOMPARE(g.width, 1180);
    QCOMPARE(g.height, 620);
  }

  // Start-up reads options.ini once and the tables once: the settings page
  // then shows exactly what "Отменить" (a full load of the page) would.
  void StartShowsTheOptionsAndTablesAsTheSettingsPageLoadsThem() {
    // Three cases: no options.ini, all-zero values, and values with an oversized maxhim and a hims
    // list holding spaces, empty items and a non-number.
    const char* const bodies[] = {
        "",
        "[options]\nrecent=0\nserver=0\nhtml=0\nword=0\ntext=0\nmaxhim=0\nmaxhimenable=1\nhlhim=1\n",
        "[options]\nserver=1\nrecent=1\nword=1\ntext=1\nmaxhim=99999999\nhlhit=1\ncolenabl1=1\n"
        "hims=  5, 3,x,,7 \nscrtofold=1\nfolderscr=C:\\shots\ndefdir=1\ndir=D:\\logs\nformscr=1\n",
    };
    for (const char* body : bodies) {
      ScratchConfig config;
      // The empty body leaves options.ini absent.
      if (*body) config.WriteOptions(Ini(QString::fromUtf8(body)));
      MainWindow w(config.fs());
      SettingsPage* page = w.settings_page();
      // Builds a fingerprint of the page. It holds the options written to a file, then each child
      // widget's name, enabled state, check state, text or spin value, then every cell of the
      // three edition tables, and finally the changed flag.
      const auto look = [&](const char* file) {
        // Each call writes to its own file, so the options held by the window are compared as text
        // too.
        WriteOptions(config.fs() / file, w.state().options);
        QStringList lines{QString::fromUtf8(ReadBytes(config.File(file)))};
        for (QWidget* c : page->findChildren<QWidget*>()) {
          QString line = c->objectName() + ':' + QString::number(c->isEnabled());
          if (auto* b = qobject_cast<QAbstractButton*>(c)) line += ':' + QString::number(b->isChecked());
          if (auto* e = qobject_cast<QLineEdit*>(c)) line += ':' + e->text();
          if (auto* n = qobject_cast<QSpinBox*>(c)) line += ':' + QString::number(n->value());
          lines << line;
        }
        for (Edition e : {Edition::kSoC, Edition::kCS, Edition::kCoP}) {
          for (const auto& row : page->table_editor(e)->Table().cells) {
            for (const std::string& cell : row) lines << QString::fromStdString(cell);
          }
        }
        lines << QString::number(page->changed());
        return lines;
      };
      const QStringList at_start = look("start.ini");
      page->LoadOptions();
      // The changed flag is cleared because it is part of the fingerprint compared with the start.
      page->SetChanged(false);
      QCOMPARE(look("loaded.ini"), at_start);
    }
  }

  void StartOpensTheRecentFile() {
    ScratchConfig config;
    const QString log = config.CopySample("recent.log");
    // With recent=1, AutoOpen opens recentfile.
    config.WriteOptions(Ini("[options]\nrecent=1\nrecentfile=" + log + "\n"));
    MainWindow w(config.fs());
    w.AutoOpen();
    QCOMPARE(w.path_panel()->value(), log);
    // The edition text is what the window shows for this sample log.
    QCOMPARE(w.edition_panel()->value(), QString("Чистое Небо (build 3795)"));
    QVERIFY(!w.state().log.kill_lines.empty());
    QVERIFY(!w.state().log.player_names.empty());
    QVERIFY(w.refresh_enabled());
    QVERIFY(!w.progress_bar()->isVisible());
  }

  void SplashShowsTheStartLoadAndGoesWithTheFirstShow() {
    ScratchConfig config;
    const QString log = config.CopySample("recent.log");
    config.WriteOptions(Ini("[options]\nrecentfile=" + log + "\n"));
    // QPointer becomes null when the splash is deleted. The test uses that to see it go.
    QPointer<SplashWindow> splash = new SplashWindow(log);
    splash->show();
    QCOMPARE(splash->FileText(), "Открывается файл: \r\n" + log);
    MainWindow w(config.fs(), splash);
    w.AutoOpen();
    QVERIFY(splash);
    // After AutoOpen, the splash's bar is full but the splash itself remains.
    QCOMPARE(splash->progress_bar()->value(),
             splash->progress_bar()->maximum());
    w.show();
    // The splash is deleted only after the window's first show. QTRY_VERIFY processes events until
    // that happens.
    QTRY_VERIFY(splash.isNull());
  }

  void StartOpensTheServerLog() {
    ScratchConfig config;
    const QString log = config.CopySample("server.log");
    // With server=1 and recent=0, the log= path is opened instead of recentfile.
    config.WriteOptions(Ini("[options]\nserver=1\nrecent=0\nlog=" + log +
                            "\nrecentfile=" + config.File("other.log") + "\n"));
    MainWindow w(config.fs());
    w.AutoOpen();
    QCOMPARE(w.path_panel()->value(), log);
  }

  void StartWithAMissingRecentFileSaysNothing() {
    ScratchConfig config;
    config.WriteOptions(
        Ini("[options]\nrecentfile=" + config.File("gone.log") + "\n"));
    MainWindow w(config.fs());
    ModalAnswerer none([](QWidget* dialog) { dialog->hide(); });
    w.AutoOpen();
    // Pending events are processed so any delayed dialog would be counted.
    QCoreApplication::processEvents();
    QCOMPARE(none.answered(), 0);
    QCOMPARE(w.path_panel()->value(), QString());
  }

  void CloseRemembersTheLogShownAndTheGeometry() {
    ScratchConfig config;
    const QString log = config.CopySample("shown.log");
    QRect outer;
    {
      MainWindow w(config.fs());
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      w.LoadNewLog(log);
      // setGeometry sets the inner rectangle. options.ini must hold the outer frame rectangle
      // taken after events are processed.
      w.setGeometry(130, 140, 900, 640);
      QCoreApplication::processEvents();
      outer = w.frameGeometry();
      w.close();
    }
    const Options stored = ReadOptions(config.fs() / "options.ini");
    QCOMPARE(QString::fromStdString(stored.recentfile), log);
    // The outer size is stored, as the next start restores it.
    const MainFormGeometry g = ReadMainForm(config.fs() / "options.ini");
    QCOMPARE(QRect(g.left, g.top, g.width, g.height), outer);
  }

  void RefusedFileLeavesEverythingAsItWas_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    // Both names are refused under the title "Неверный файл". The missing file only has its single
    // message counted, since an empty title skips the title check.
    QTest::newRow("upper-case extension") << "report.TXT"
                                          << "Неверный файл";
    QTest::newRow("no extension") << "report"
                                  << "Неверный файл";
    QTest::newRow("unreadable") << "missing.log"
                                << "";
  }
  void RefusedFileLeavesEverythingAsItWas() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    ScratchConfig config;
    const QString good = config.CopySample("good.log");
    // missing.log is never copied, so it does not exist.
    if (name != "missing.log") config.CopySample(name);
    MainWindow w(config.fs());
    // A good log is loaded first so the refused open has state it must keep.
    w.LoadNewLog(good);
    const Snapshot before(w);
    QVERIFY(before.kill_lines > 0);
    QSignalSpy finished(&w, &MainWindow::loadFinished);
    ModalAnswerer answerer([](QWidget* box) { box->close(); });
    w.LoadNewLog(config.File(name));
    QCOMPARE(answerer.answered(), 1);
    if (!title.isEmpty()) QCOMPARE(answerer.title(), title);
    // A refusal still emits loadFinished exactly once, with false.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(Snapshot(w) == before);
  }

  void F5BeforeAnyLogDoesNothing() {
    ScratchConfig config;
    MainWindow w(config.fs());
    w.show();
    // The window must be active for the shortcut to receive the key event.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QSignalSpy finished(&w, &MainWindow::loadFinished);
    QTest::keyClick(&w, Qt::Key_F5);
    // Refresh is tried both by key and by call. Neither emits loadFinished, and generation stays
    // 0.
    w.RefreshCommand();
    QCOMPARE(finished.count(), 0);
    QCOMPARE(w.state().generation, std::uint64_t{0});
  }

  void ShortcutsRunTheirCommandsOnEveryPage() {
    ScratchConfig config;
    MainWindow w(config.fs());
    int asked = 0;
    // The stub stands in for the file dialog and counts requests. Its empty answer means cancel.
    w.run_open_dialog = [&](const MainWindow::OpenDialogRequest&) {
      ++asked;
      return MainWindow::OpenDialogAnswer{};
    };
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (int page : {0, 3, 5}) {
      w.pages()->setCurrentIndex(page);
      // Ctrl+O must reach the open command on pages 0, 3 and 5 alike.
      QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    }
    QCOMPARE(asked, 3);
  }

  void DropOpensTheFirstOfThreeFiles() {
    ScratchConfig config;
    const QList<QUrl> urls = {
        QUrl::fromLocalFile(config.CopySample("first.log")),
        QUrl::fromLocalFile(config.CopySample("second.log")),
        QUrl::fromLocalFile(config.CopySample("third.log"))};
    MainWindow w(config.fs());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy finished(&w, &MainWindow::loadFinished);
    QMimeData data;
    data.setUrls(urls);
    const QPointF at(w.width() / 2, w.height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    // The drag enter must be accepted, or no drop would follow.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    QVERIFY(drop.isAccepted());  // released before the load runs
    // The load runs after the drop returns, so the spy waits up to 60 s. Only the first URL is
    // opened.
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(w.path_panel()->value(), urls.first().toLocalFile());
  }

  void DropOnATextBoxOpensTheFileToo() {
    ScratchConfig config;
    const QString log = config.CopySample("boxed.log");
    MainWindow w(config.fs());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy finished(&w, &MainWindow::loadFinished);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(log)});
    QWidget* box = w.shots_page()->data_box()->viewport();
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // Drag and drop on the shots page's data box viewport must open the file just as on the
    // window.
    QApplication::sendEvent(box, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    QVERIFY(finished.wait(60000));
    QCOMPARE(w.path_panel()->value(), log);
  }

  void OpenDialogRemembersFolderNameAndFilter() {
    ScratchConfig config;
    const QString log = config.CopySample("a.log");
    MainWindow w(config.fs());
    QList<MainWindow::OpenDialogRequest> asked;
    // Each answer is {file, filter index}. An empty file is a cancel. takeFirst hands the answers
    // out in order, so exactly three requests are expected.
    QList<MainWindow::OpenDialogAnswer> answers = {
        {QString(), 1},  // "Текстовый файл (*.txt)" chosen, then cancelled
        {log, 1},  // confirmed with "Текстовый файл (*.txt)"
        {QString(), 0}};
    w.run_open_dialog = [&](const MainWindow::OpenDialogRequest& request) {
      asked << request;
      return answers.takeFirst();
    };
    w.OpenCommand();
    w.OpenCommand();
    QCOMPARE(w.path_panel()->value(), log);
    w.OpenCommand();
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked[0].filter_index, 0);
    QCOMPARE(asked[1].filter_index, 0);  // the cancel forgot the choice
    QCOMPARE(asked[2].filter_index, 1);  // the confirmed choice is kept
    // After the confirmed open, the next request proposes the log's folder and the log itself.
    QCOMPARE(asked[2].folder, config.path());
    QCOMPARE(asked[2].file_name, log);
  }

  void OpenDialogProposesTheSettingsFolder() {
    ScratchConfig config;
    config.WriteOptions(Ini("[options]\ndefdir=1\ndir=/srv/logs\n"));
    const QString log = config.CopySample("b.log");
    MainWindow w(config.fs());
    QList<MainWindow::OpenDialogRequest> asked;
    w.run_open_dialog = [&](const MainWindow::OpenDialogRequest& request) {
      asked << request;
      // The first request is answered with the log and the second with a cancel. Both must propose
      // only the settings folder.
      return MainWindow::OpenDialogAnswer{asked.size() == 1 ? log : QString(),
                                          0};
    };
    w.OpenCommand();
    w.OpenCommand();
    for (const auto& request : asked) {
      QCOMPARE(request.folder, QString("/srv/logs"));
      QCOMPARE(request.file_name, QString());
    }
  }

  void EditionQuestionDuringALoad() {
    ScratchConfig config;
    // SampleWithoutBuild gives a log with no build for the window to read, so the load asks for
    // the edition.
    const QString log = config.SampleWithoutBuild("nobuild.log");
    MainWindow w(config.fs());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString shown_at_once;
    ModalAnswerer answerer([&](QWidget* modal) {
      auto* dialog = qobject_cast<EditionDialog*>(modal);
      QVERIFY(dialog);
      dialog->RadioButton(EditionDialog::kCoPRadio)->click();
      // The panel text is read before Apply, showing that the radio choice reaches the panel at
      // once.
      shown_at_once = w.edition_panel()->value();
      dialog->VerificationBox()->click();
      dialog->Button(EditionDialog::kApplyButton)->click();
    });
    w.LoadNewLog(log);
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(answerer.title(), QString("Выбор игры"));
    QCOMPARE(shown_at_once, QString("Зов Припяти (ручн. выб.)"));
    QCOMPARE(w.edition_panel()->value(), QString("Зов Припяти (ручн. выб.)"));
    QCOMPARE(w.state().log.game_build, 3967);
    // With the verification box ticked, the test expects showgame off, defcop on and the settings
    // page's RadioButton6 checked.
    QVERIFY(!w.state().options.showgame);
    QVERIFY(w.state().options.defcop);
    QVERIFY(w.settings_page()
                ->findChild<QRadioButton*>("RadioButton6")
                ->isChecked());

    // The refresh keeps the choice and asks nothing.
    ModalAnswerer none([](QWidget* modal) { modal->hide(); });
    // Refreshing the same log must reuse the chosen edition; `none` counts any dialog.
    w.RefreshCommand();
    QCoreApplication::processEvents();
    QCOMPARE(none.answered(), 0);
    QCOMPARE(w.edition_panel()->value(), QString("Зов Припяти (ручн. выб.)"));
    QCOMPARE(w.state().log.game_build, 3967);
  }

  void EditionQuestionAnsweredWithoutTouchingIt() {
    ScratchConfig config;
    const QString log = config.SampleWithoutBuild("nobuild.log");
    MainWindow w(config.fs());
    ModalAnswerer answerer(
        [](QWidget* modal) { ClickButton(modal, "Применить"); });
    w.LoadNewLog(log);
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(w.state().log.game_build, 3312);
    QVERIFY(w.state().options.showgame);
    QVERIFY(!w.settings_page()->cancel_button()->isEnabled());
  }

  void ShotsPageFollowsTheDossierToAnotherPlayer() {
    ScratchConfig config;
    MainWindow w(config.fs());
    w.LoadNewLog(config.CopySample("tabs.log"));
    ShotsPage* shots = w.shots_page();
    shots->list_name()->setCurrentRow(1);
    // The test calls the click handler itself after setting the row.
    shots->ListNameClick();
    const std::string first = w.state().frag_table_nick;
    QVERIFY(!first.empty());
    w.pages()->setCurrentIndex(MainWindow::kDossierPage);
    // Showing the dossier page carries the shots page's player over.
    QCOMPARE(w.state().dossier_nick,
             first);  // the dossier page shows the same player
    w.dossier_page()->list_name2()->setCurrentRow(4);
    w.dossier_page()->ListName2Click();
    const std::string other = w.state().dossier_nick;
    QVERIFY(other != first);
    // Coming back, the shots page takes the player chosen on the dossier page.
    w.pages()->setCurrentIndex(MainWindow::kShotsPage);
    QCOMPARE(w.state().frag_table_nick, other);
  }

  void LeavingTheSettingsPageSavesTheOptions() {
    ScratchConfig config;
    MainWindow w(config.fs());
    w.pages()->setCurrentIndex(MainWindow::kSettingsPage);
    // The test expects this click to set adddate, and it marks the page changed.
    w.settings_page()->findChild<QCheckBox*>("CheckBox3")->click();
    QVERIFY(w.settings_page()->cancel_button()->isEnabled());
    // Choosing the page already shown saves nothing.
    w.pages()->setCurrentIndex(MainWindow::kSettingsPage);
    // No file yet shows that reselecting the current page saved nothing.
    QVERIFY(!QFile::exists(config.OptionsIni()));
    w.pages()->setCurrentIndex(MainWindow::kChatPage);
    QVERIFY(ReadOptions(config.fs() / "options.ini").adddate);
    // Leaving the page saves, and the page is no longer changed.
    QVERIFY(!w.settings_page()->cancel_button()->isEnabled());
  }

  void HelpPageLoadsOnItsFirstVisit() {
    ScratchConfig config;
    MainWindow w(config.fs());
    QVERIFY(w.help_page()->view()->source().isEmpty());
    w.pages()->setCurrentIndex(MainWindow::kHelpPage);
    QCOMPARE(w.help_page()->view()->source(), QUrl("qrc:/help/index.html"));
    // A page the user navigates to must survive leaving and re-entering the tab.
    w.help_page()->view()->setSource(QUrl("qrc:/help/keys.html"));
    w.pages()->setCurrentIndex(MainWindow::kShotsPage);
    w.pages()->setCurrentIndex(MainWindow::kHelpPage);
    QCOMPARE(w.help_page()->view()->source(), QUrl("qrc:/help/keys.html"));
  }

  void StatusPanelFollowsTheWindowWidth() {
    ScratchConfig config;
    MainWindow w(config.fs());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(1000, 600);
    QCoreApplication::processEvents();
    // The path panel takes the outer width minus 370.
    QCOMPARE(w.path_panel()->width(), w.frameGeometry().width() - 370);
    QVERIFY(w.minimumSize().width() <= 750 && w.minimumSize().width() >= 700);
  }

  void PanesKeepTheirMinimumsWhenTheWindowShrinks() {
    ScratchConfig config;
    MainWindow w(config.fs());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(1200, 800);
    QCoreApplication::processEvents();
    // frame is the outer size minus the inner size. The inner size is set so the outer size is
    // exactly 760 × 600.
    const QSize frame = w.frameGeometry().size() - w.size();
    w.resize(760 - frame.width(), 600 - frame.height());
    QCoreApplication::processEvents();
    const int outer_width = w.frameGeometry().width();
    QCOMPARE(outer_width, 760);
    // At this width each pane keeps at least 150 pixels while leaving room for the other controls,
    // checked as upper bounds against the outer size.
    QVERIFY(w.shots_page()->nick_group()->width() <= outer_width - 400);
    QVERIFY(w.shots_page()->nick_group()->width() >= 150);
    QVERIFY(w.shots_page()->data_box()->height() <=
            w.frameGeometry().height() - 195);
    w.pages()->setCurrentIndex(MainWindow::kDossierPage);
    QCoreApplication::processEvents();
    QVERIFY(w.dossier_page()->list_name2()->width() <= outer_width - 510);
    QVERIFY(w.dossier_page()->list_name2()->width() >= 150);
  }

  void RefreshKeepsThePlayerAndTheRow() {
    ScratchConfig config;
    const QString log = config.CopySample("refresh.log");
    MainWindow w(config.fs());
    w.LoadNewLog(log);
    ShotsPage* shots = w.shots_page();
    // A player with a few shots.
    int entry = 1;
    for (; entry < shots->list_name()->count(); ++entry) {
      shots->list_name()->setCurrentRow(entry);
      shots->ListNameClick();
      if (shots->model()->rowCount() > 3) break;
    }
    QVERIFY(entry < shots->list_name()->count());
    const std::string nick = w.state().selected_nick;
    QVERIFY(!nick.empty());
    // Row 2 is chosen so that keeping it after refresh can be told apart from a reset to the first
    // row.
    shots->SetFragRow(2);
    QCOMPARE(shots->FragRow(), 2);
    w.RefreshCommand();
    QCOMPARE(w.state().selected_nick, nick);
    QCOMPARE(shots->list_name()->currentRow(), entry);
    QVERIFY(!shots->AllPlayersSelected());
    QCOMPARE(shots->FragRow(), 2);
  }

  void RefreshWithAllPlayersKeepsTheFirstEntry() {
    ScratchConfig config;
    const QString log = config.CopySample("refresh.log");
    MainWindow w(config.fs());
    w.LoadNewLog(log);
    const std::uint64_t generation = w.state().generation;
    QVERIFY(w.shots_page()->AllPlayersSelected());
    w.RefreshCommand();
    // Each refresh raises generation by exactly one.
    QCOMPARE(w.state().generation, generation + 1);
    QVERIFY(w.shots_page()->AllPlayersSelected());
    QCOMPARE(w.shots_page()->list_name()->currentRow(), 0);
  }

  void NewLogLoadsWithEmptyGrids() {
    ScratchConfig config;
    const QString first = config.CopySample("first.log");
    const QString second = config.CopySample("second.log");
    MainWindow w(config.fs());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.LoadNewLog(first);
    ShotsPage* shots = w.shots_page();
    shots->list_name()->setCurrentRow(1);
    QVERIFY(shots->model()->table() != nullptr);
    // The chat page is visited so its model has messages before the second load.
    w.pages()->setCurrentIndex(MainWindow::kChatPage);
    QVERIFY(w.chat_page()->model()->HasMessages());

    // The grids are empty while the pass of another log runs.
    bool seen = false;
    bool table_shown = true;
    int rows = -1;
    ChatModel::State chat = ChatModel::State::kMessages;
    // Connected only around the second load, so the lambda sees that load's progress.
    const QMetaObject::Connection during =
        connect(w.loader(), &LogLoader::progress, &w, [&] {
          // Only the first progress report is recorded. At that point the shots model has no table
          // and one row, and the chat model is kEmpty.
          if (seen) return;
          seen = true;
          table_shown = shots->model()->table() != nullptr;
          rows = shots->model()->rowCount();
          chat = w.chat_page()->model()->state();
        });
    w.LoadNewLog(second);
    disconnect(during);
    // LoadNewLog has returned by now, so at least one progress report must have come.
    QVERIFY(seen);
    QVERIFY(!table_shown);
    QCOMPARE(rows, 1);
    QCOMPARE(chat, ChatModel::State::kEmpty);
    // The chat page is current, so it is filled again when the load ends.
    QVERIFY(w.chat_page()->model()->HasMessages());  // the page is up: built again

    // A file that cannot be read gives the grids back as they were.
    shots->list_name()->setCurrentRow(1);
    const std::shared_ptr<const FragTable> before = shots->model()->table();
    QVERIFY(before != nullptr);
    const std::size_t chat_rows = w.chat_page()->model()->rows().size();
    ModalAnswerer answerer([](QWidget* box) { box->close(); });
    w.LoadNewLog(config.File("missing.log"));
    QCOMPARE(answerer.answered(), 1);
    // After the failed open, the very same table object is shown again.
    QCOMPARE(shots->model()->table(), before);
    QCOMPARE(w.chat_page()->model()->rows().size(), chat_rows);
    QVERIFY(w.chat_page()->model()->HasMessages());
  }

  void ShortcutsInsideTextFields() {
    ScratchConfig config;
    MainWindow w(config.fs());
    Options& o = w.state().options;
    // These flags are set on the window's state before any key press; the Ctrl+X checks below
    // depend on them.
    o.scrtolog = true;
    o.formscr = false;
    o.printdata = false;
    o.showscr = false;
    o.showfoldscr = false;
    ShotsPage* shots = w.shots_page();
    int saves = 0;
    // The save dialog stub counts calls and returns no answer, as a cancel.
    shots->run_save_dialog = [&](const SaveDialogRequest&) {
      ++saves;
      return std::optional<SaveDialogAnswer>();
    };
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.LoadNewLog(config.CopySample("keys.log"));
    shots->list_name()->setCurrentRow(1);
    QVERIFY(!w.state().frag_table_nick.empty());

    w.pages()->setCurrentIndex(MainWindow::kSettingsPage);
    auto* hims = w.settings_page()->findChild<QLineEdit*>("Edit4");
    QVERIFY(hims);
    const QString list = hims->text();
    QVERIFY(!list.isEmpty());
    hims->setFocus();
    // Focus is applied through the event loop, so the test waits for it.
    QTRY_VERIFY(hims->hasFocus());
    hims->deselect();
    // No selection, so the field has nothing to cut.
    hims->setCursorPosition(0);

    // Nothing to cut: Ctrl+X is the program's screenshot, the list stays.
    QTest::keyClick(hims, Qt::Key_X, Qt::ControlModifier);
    const QString picture = shots->last_screenshot_path();
    QVERIFY(!picture.isEmpty());
    QVERIFY(QFile::exists(picture));
    QCOMPARE(hims->text(), list);
    // The settings page must stay unchanged.
    QVERIFY(!w.settings_page()->changed());
    // Keys that edit no text in a field are the program's there too.
    QTest::keyClick(hims, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saves, 1);
    QCOMPARE(hims->text(), list);

    // Selected text: Ctrl+X is the field's cut, and no picture is taken.
    QVERIFY(QFile::remove(picture));
    hims->selectAll();
    QTest::keyClick(hims, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(hims->text().isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), list);
    QVERIFY(!QFile::exists(picture));
    QVERIFY(w.settings_page()->changed());
    // Ctrl+Z stays with the field and undoes the cut.
    QTest::keyClick(hims, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(hims->text(), list);

    // Leaving the page stores the list as the field shows it.
    w.pages()->setCurrentIndex(MainWindow::kShotsPage);
    // The stored hims string must equal the field's text exactly.
    QCOMPARE(QString::fromStdString(
                 ReadOptions(config.fs() / "options.ini").hims),
             list);

    // A read-only box cuts nothing: Ctrl+X there is the program's.
    shots->data_box()->setFocus();
    QTRY_VERIFY(shots->data_box()->hasFocus());
    shots->data_box()->selectAll();
    QTest::keyClick(shots->data_box(), Qt::Key_X, Qt::ControlModifier);
    QVERIFY(QFile::exists(picture));
  }

  void FirstOpenDialogStartsInTheRecentLogsFolder() {
    ScratchConfig config;
    QVERIFY(QDir(config.path()).mkdir("logs"));
    // The recent log sits in a subfolder so its folder differs from the config folder.
    const QString recent = config.CopySample("logs/recent.log");
    QList<MainWindow::OpenDialogRequest> asked;
    auto ask = [&](const MainWindow::OpenDialogRequest& request) {
      asked << request;
      return MainWindow::OpenDialogAnswer{};
    };
    // The recent log, not opened at start: the dialog starts in its folder.
    config.WriteOptions(Ini("[options]\nrecent=0\nserver=0\nrecentfile=" +
                            QDir::toNativeSeparators(recent) + "\n"));
    {
      MainWindow w(config.fs());
      w.run_open_dialog = ask;
      w.OpenCommand();
      // Comparing as QDir makes separator differences irrelevant.
      QCOMPARE(QDir(asked.last().folder), QDir(config.File("logs")));
      QCOMPARE(asked.last().file_name, QString());
    }
    // No recent log: the user's home, never the process's working folder.
    config.WriteOptions(Ini("[options]\nrecent=0\nserver=0\n"));
    {
      MainWindow w(config.fs());
      w.run_open_dialog = ask;
      w.OpenCommand();
      QCOMPARE(QDir(asked.last().folder), QDir::home());
      // A log opened since (dropped, say) is the recent one.
      w.LoadNewLog(recent);
      w.OpenCommand();
      QCOMPARE(QDir(asked.last().folder), QDir(config.File("logs")));
    }
  }

  // The end of the session (Windows log-off, shutdown): an idle window
  // closes as its close button does; during a load, whose end the session
  // does not wait for, the window stays but its state is written at once.
  void SessionEndClosesOrWritesAtOnce() {
    ScratchConfig config;
    const QString log = config.CopySample("session.log");
    {
      MainWindow w(config.fs());
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      w.LoadNewLog(log);
      w.setGeometry(110, 120, 870, 610);
      QCoreApplication::processEvents();
      const QRect outer = w.frameGeometry();
      // The timer fires inside the message box's modal loop, while the window is idle.
      QTimer::singleShot(50, [&w] { w.EndSession(); });
      // Returns once the session end has closed the box and the window.
      QMessageBox::information(&w, "Вопрос", "Открыт");
      QVERIFY(!w.isVisible());
      const MainFormGeometry g = ReadMainForm(config.fs() / "options.ini");
      QCOMPARE(QRect(g.left, g.top, g.width, g.height), outer);
      QCOMPARE(QString::fromStdString(ReadOptions(config.fs() / "options.ini").recentfile), log);
      // The second report of the same end (aboutToQuit) writes nothing more.
      QVERIFY(QFile::remove(config.OptionsIni()));
      w.EndSession();
      QVERIFY(!QFile::exists(config.OptionsIni()));
    }
    const QString unasked = config.SampleWithoutBuild("nobuild.log");
    MainWindow w(config.fs());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setGeometry(140, 150, 860, 600);
    QCoreApplication::processEvents();
    const QRect outer = w.frameGeometry();
    bool written_during_load = false;
    // The checks run inside the edition dialog, while the load is still going. The result is kept
    // in a flag for after LoadNewLog returns.
    ModalAnswerer answerer([&](QWidget* modal) {
      // The edition question belongs to the load: it stays, and so does the window.
      w.EndSession();
      QVERIFY(modal->isVisible());
      QVERIFY(w.isVisible());
      const MainFormGeometry g = ReadMainForm(config.fs() / "options.ini");
      written_during_load =
          QRect(g.left, g.top, g.width, g.height) == outer &&
          ReadOptions(config.fs() / "options.ini").recentfile == unasked.toStdString();
      ClickButton(modal, "Применить");
    });
    w.LoadNewLog(unasked);
    QCOMPARE(answerer.answered(), 1);
    QVERIFY(written_during_load);
    // The close asked for during the load follows its end.
    QTRY_VERIFY(!w.isVisible());
  }

  void CommandLineLogWinsOverTheRecentFile() {
    ScratchConfig config;
    const QString recent = config.CopySample("recent.log");
    const QString given = config.CopySample("given.log");
    config.WriteOptions(Ini("[options]\nrecent=1\nserver=0\nrecentfile=" +
                            QDir::toNativeSeparators(recent) + "\n"));
    // What the arguments name: the first one that is no option, absolute.
    const QString native = QDir::toNativeSeparators(given);
    // With the program name alone, no log is named.
    QCOMPARE(MainWindow::CommandLineLog({"vigilog"}), QString());
    // A relative path, a path after an option, and a file URL all give the absolute path with
    // native separators.
    QCOMPARE(MainWindow::CommandLineLog(
                 {"vigilog", QDir::current().relativeFilePath(given)}),
             native);
    QCOMPARE(MainWindow::CommandLineLog({"vigilog", "--verbose", given}), native);
    QCOMPARE(MainWindow::CommandLineLog(
                 {"vigilog", QUrl::fromLocalFile(given).toString()}),
             native);
    MainWindow w(config.fs());
    QSignalSpy finished(&w, &MainWindow::loadFinished);
    w.AutoOpen(native);
    // Only one load finishes, so the recent file was not opened as well.
    QCOMPARE(finished.count(), 1);  // the recent file is not opened as well
    QCOMPARE(w.path_panel()->value(), native);
  }

#ifndef _WIN32
  void TerminationSignalsCloseAsTheCloseButtonDoes_data() {
    // The termination signals are tested only outside Windows, one row per signal.
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
  }
  void TerminationSignalsCloseAsTheCloseButtonDoes() {
    QFETCH(int, signal);
    ScratchConfig config;
    const QString log = config.CopySample("signalled.log");
    MainWindow w(config.fs());
    // InstallQuitSignals must succeed. The handler closes the window through CloseOnRequest.
    QVERIFY(InstallQuitSignals(&w, [&w] { w.CloseOnRequest(); }));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.LoadNewLog(log);
    w.setGeometry(120, 130, 880, 620);
    QCoreApplication::processEvents();
    const QRect outer = w.frameGeometry();
    // A question left open does not keep the program: it is cancelled.
    QTimer::singleShot(50, [signal] { ::raise(signal); });
    QMessageBox::information(&w, "Вопрос", "Открыт");
    // The test waits, processing events, until the window is hidden. The same options are then
    // stored as on a normal close.
    QTRY_VERIFY(!w.isVisible());
    const Options stored = ReadOptions(config.fs() / "options.ini");
    QCOMPARE(QString::fromStdString(stored.recentfile), log);
    const MainFormGeometry g = ReadMainForm(config.fs() / "options.ini");
    QCOMPARE(QRect(g.left, g.top, g.width, g.height), outer);
  }
#endif

};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
