// Following the open log in the main window: appended lines reach the lists,
// the shots table, the scan's marks, the log view and the chat as a refresh
// would show them; a torn line waits; a log started anew or gone is said in
// the status bar; F5 and the toggle keep or end the following.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>

#include "app/chat_model.h"
#include "app/chat_page.h"
#include "app/dossier_page.h"
#include "app/frag_table_model.h"
#include "app/keep_panel.h"
#include "app/path_field.h"
#include "app/settings_page.h"
#include "app/log_page.h"
#include "app/log_view.h"
#include "app/main_window.h"
#include "app/shots_page.h"
#include "app_test_support.h"
#include "keep/keep_settings.h"

using namespace vigilog;
using namespace vigilog::app;
using namespace vigilog::app::testing;

namespace {

const QByteArray kStart =
    "'xrCore' build 3795, Aug 14 2008\r\n"
    "- (player session id : 1), (name : Raven), (hash : aaa111), (ip: 10.0.0.5), (ping: 40)\r\n"
    "- (player session id : 2), (name : Wolf_77), (hash : aaa111), (ip: 10.0.0.6), (ping: 50)\r\n"
    "- Wolf_77 killed by Raven from mp_wpn_ak74 HT=6 BT=8 HIT=0.50 AP=0.38 HIM=55.24\r\n"
    "- Raven killed by Wolf_77 from mp_wpn_ak74 HT=6 BT=8 HIT=0.40 AP=0.38 HIM=55.24\r\n"
    "~ Чат: Raven : всем привет\r\n";

// A new player, two shots of Raven (one far over any limit), a chat line.
const QByteArray kMore =
    "- (player session id : 3), (name : Борис), (hash : ccc333), (ip: 10.0.0.8), (ping: 70)\r\n"
    "- Борис killed by Raven from mp_wpn_ak74 HT=6 BT=8 HIT=9.90 AP=9.38 HIM=955.24\r\n"
    "~ Чат: Борис : кто это\r\n";

void Append(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::Append));
  QCOMPARE(f.write(bytes), bytes.size());
}

QStringList Entries(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

int RowOf(QListWidget* list, const QString& text) { return Entries(list).indexOf(text); }

}  // namespace

class FollowTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    config_ = std::make_unique<ScratchConfig>();
    path_ = config_->File(QStringLiteral("server.log"));
    QVERIFY(WriteBytes(path_, kStart));
    window_ = std::make_unique<MainWindow>(config_->fs());
    window_->state().options.hlhit = true;
    window_->state().options.showgame = false;
  }
  void cleanup() {
    window_.reset();
    config_.reset();
  }

  void TheToggleNeedsAnOpenLogAndSitsOnBothToolBars() {
    MainWindow& w = *window_;
    QAction* follow = w.follow_action();
    QVERIFY(!follow->isEnabled());
    QVERIFY(w.shots_page()->tool_bar()->actions().contains(follow));
    QVERIFY(w.log_page()->tool_bar()->actions().contains(follow));
    // Right after "Обновить".
    const QList<QAction*> actions = w.shots_page()->tool_bar()->actions();
    QCOMPARE(actions.indexOf(follow), actions.indexOf(w.shots_page()->refresh_action()) + 1);
    w.SetFollowing(true);
    QVERIFY(!w.following());
    QVERIFY(!follow->isChecked());

    w.LoadNewLog(path_);
    QVERIFY(follow->isEnabled());
    follow->trigger();
    QVERIFY(w.following());
    QVERIFY(!w.follow_panel()->isHidden());
    // Nobody polls by hand here: the file system's notice or the timer does.
    const std::size_t kills = w.state().log.kill_lines.size();
    Append(path_, kMore);
    QTRY_COMPARE(w.state().log.kill_lines.size(), kills + 1);
    follow->trigger();
    QVERIFY(!w.following());
    QVERIFY(w.follow_panel()->isHidden());
  }

  void AppendedLinesReachEveryPageAsARefreshWouldShowThem() {
    MainWindow& w = *window_;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.LoadNewLog(path_);
    ShotsPage* shots = w.shots_page();
    shots->WaitForScan();
    // Raven's killer table, the chat built, the log view at its end.
    QListWidget* list = shots->list_name();
    list->setCurrentRow(RowOf(list, QStringLiteral("Raven")));
    QCOMPARE(shots->model()->rowCount(), 1);
    w.pages()->setCurrentIndex(MainWindow::kChatPage);
    QCOMPARE(w.chat_page()->model()->rows().size(), std::size_t{1});
    w.pages()->setCurrentIndex(MainWindow::kShotsPage);
    const std::int64_t lines_before = static_cast<std::int64_t>(w.state().log.buffer->LineCount());

    w.follow_action()->trigger();
    QSignalSpy updated(&w, &MainWindow::followUpdated);
    Append(path_, kMore);
    w.PollFollowedLog();
    QCOMPARE(updated.count(), 1);

    // The new player in its place, the selection kept.
    QCOMPARE(Entries(list),
             (QStringList{"---- ВСЕ ИГРОКИ ----", "Raven", "Wolf_77", "Борис"}));
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(), QStringLiteral("Raven"));
    QCOMPARE(shots->nick_group()->title(), QStringLiteral("Ники игроков (3 чел.)"));
    QCOMPARE(Entries(w.dossier_page()->list_name2()),
             (QStringList{"Raven", "Wolf_77", "Борис"}));
    // Raven's table got the new shot; the chat its row; the view its lines.
    QCOMPARE(shots->model()->rowCount(), 2);
    QCOMPARE(w.chat_page()->model()->rows().size(), std::size_t{2});
    QCOMPARE(w.chat_page()->model()->rows().back().message, std::string(" кто это"));
    QCOMPARE(static_cast<std::int64_t>(w.state().log.buffer->LineCount()), lines_before + 3);
    QVERIFY(w.follow_panel()->text().startsWith(QStringLiteral("Последняя строка: ")));

    // A torn line waits for its end.
    const std::size_t kills = w.state().log.kill_lines.size();
    Append(path_, "- Wolf_77 killed by Борис from mp_wpn_ak74 HT=6 BT=8 HIT=0.3");
    w.PollFollowedLog();
    QCOMPARE(w.state().log.kill_lines.size(), kills);
    Append(path_, "0 AP=0.38 HIM=55.24\r\n");
    w.PollFollowedLog();
    QCOMPARE(w.state().log.kill_lines.size(), kills + 1);
    QCOMPARE(std::string(w.state().log.kill_lines.back()),
             std::string("Wolf_77 killed by Борис from mp_wpn_ak74 HT=6 BT=8 HIT=0.30 AP=0.38 "
                         "HIM=55.24"));

    // The marks are those of a scan of the whole file: F5 gives the same.
    const MarkList followed = w.state().log.suspect_marks;
    QVERIFY(!followed.empty());
    const std::size_t followed_kills = w.state().log.kill_lines.size();
    w.RefreshCommand();
    shots->WaitForScan();
    QTRY_VERIFY(shots->scan_progress()->isHidden());
    QCOMPARE(w.state().log.kill_lines.size(), followed_kills);
    QVERIFY(w.state().log.suspect_marks == followed);
    // The refresh keeps the following, on the new store.
    QVERIFY(w.following());
    Append(path_, "~ Чат: Raven : ещё\r\n");
    w.PollFollowedLog();
    QCOMPARE(w.state().log.chat_lines.size(), std::size_t{3});
  }

  void TheDossierShownIsShownAgainWhenItsPlayerHasNewLines() {
    MainWindow& w = *window_;
    w.LoadNewLog(path_);
    w.pages()->setCurrentIndex(MainWindow::kDossierPage);
    QTRY_VERIFY(w.dossier_page()->IndexReady());  // the dossier fills in at once
    QVERIFY(w.dossier_page()->SelectPlayer(QStringLiteral("Raven")));
    const QString before = w.dossier_page()->data_box()->toPlainText();
    w.follow_action()->trigger();
    Append(path_,
           "- (player session id : 9), (name : Raven), (hash : fff999), (ip: 10.9.9.9), "
           "(ping: 90)\r\n");
    w.PollFollowedLog();
    QTRY_VERIFY(w.dossier_page()->data_box()->toPlainText() != before);
    QVERIFY(w.dossier_page()->data_box()->toPlainText().contains(QStringLiteral("fff999")));
  }

  void TheLogViewScrollsOnOnlyWhenItShowedTheEnd() {
    MainWindow& w = *window_;
    QByteArray many = kStart;
    for (int i = 0; i < 300; ++i) many += "~ Чат: Raven : строка " + QByteArray::number(i) + "\r\n";
    QVERIFY(WriteBytes(path_, many));
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.LoadNewLog(path_);
    w.pages()->setCurrentIndex(MainWindow::kLogPage);
    LogView* view = w.log_page()->view();
    QScrollBar* bar = view->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    w.follow_action()->trigger();

    bar->setValue(bar->maximum());
    Append(path_, "~ Чат: Raven : a\r\n~ Чат: Raven : b\r\n");
    w.PollFollowedLog();
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(view->FirstVisibleLine() + view->VisibleLineCount(),
             static_cast<std::int64_t>(w.state().log.buffer->LineCount()));

    bar->setValue(10);
    Append(path_, "~ Чат: Raven : c\r\n");
    w.PollFollowedLog();
    QCOMPARE(bar->value(), 10);
  }

  void ALogStartedAnewOrGoneIsSaidInTheStatusBar() {
    MainWindow& w = *window_;
    w.LoadNewLog(path_);
    w.follow_action()->trigger();
    const std::uint64_t generation = w.state().generation;

    // Gone: the store stays, the bar says so.
    const std::size_t kills = w.state().log.kill_lines.size();
    QVERIFY(QFile::remove(path_));
    w.PollFollowedLog();
    QVERIFY(w.follow_panel()->text().contains(QStringLiteral("файла нет")));
    QCOMPARE(w.state().log.kill_lines.size(), kills);
    QVERIFY(w.following());

    // Back, shorter and another: read from its start, every page anew.
    QVERIFY(WriteBytes(path_,
                       "'xrCore' build 3795, Aug 14 2008\r\n"
                       "- Ann killed by Zed from mp_wpn_ak74 HT=6 BT=8 HIT=0.50 AP=0.38 "
                       "HIM=55.24\r\n"));
    w.PollFollowedLog();
    QVERIFY(w.follow_panel()->text().startsWith(QStringLiteral("Лог начат заново")));
    QVERIFY(w.state().generation > generation);
    QCOMPARE(Entries(w.shots_page()->list_name()),
             (QStringList{"---- ВСЕ ИГРОКИ ----", "Ann", "Zed"}));
    QCOMPARE(w.state().log.kill_lines.size(), std::size_t{1});
    QCOMPARE(static_cast<std::int64_t>(w.log_page()->view()->text()->LineCount()),
             static_cast<std::int64_t>(w.state().log.buffer->LineCount()));
  }

  // A new session, by a restart or by a file renamed into the log's place,
  // takes the old log's table and report away with its lists.
  void ANewSessionLeavesNoRowOfTheOldLog() {
    for (bool rename : {false, true}) {
      QVERIFY(WriteBytes(path_, kStart));
      MainWindow& w = *window_;
      w.LoadNewLog(path_);
      ShotsPage* shots = w.shots_page();
      QListWidget* list = shots->list_name();
      list->setCurrentRow(RowOf(list, QStringLiteral("Raven")));
      QCOMPARE(shots->model()->rowCount(), 1);
      QVERIFY(shots->save_action()->isEnabled());
      if (!w.following()) w.follow_action()->trigger();
      const QByteArray other =
          "'xrCore' build 3795, Aug 14 2008\r\n"
          "- Ann killed by Zed from mp_wpn_ak74 HT=6 BT=8 HIT=0.50 AP=0.38 HIM=55.24\r\n";
      if (rename) {
        const QString fresh = config_->File(QStringLiteral("fresh.log"));
        QVERIFY(WriteBytes(fresh, other));
        QFile::remove(path_);
        QVERIFY(QFile::rename(fresh, path_));
      } else {
        QVERIFY(WriteBytes(path_, other));
      }
      w.PollFollowedLog();
      QVERIFY(w.follow_panel()->text().startsWith(QStringLiteral("Лог начат заново")));
      // The grid keeps one blank row and no table.
      QVERIFY(!shots->model()->table());
      QCOMPARE(shots->model()->data(shots->model()->index(0, 0), Qt::DisplayRole).toString(), QString());
      QVERIFY(!shots->save_action()->isEnabled());
    }
  }

  // The kill-line dialect changed under the follower: the marks are those
  // that F5 gives, every line judged in the dialect the log has now.
  void ADialectChangeJudgesTheEarlierLinesAgain() {
    MainWindow& w = *window_;
    QVERIFY(WriteBytes(path_,
                       "'xrCore' build 3795, Aug 14 2008\r\n"
                       "Wolf_77 [mp_wpn_ak74] Raven HT 3 HP 9.65 BT 1 HIM 955.00 K_AP 9.10\r\n"));
    w.LoadNewLog(path_);
    ShotsPage* shots = w.shots_page();
    shots->WaitForScan();
    QTRY_VERIFY(shots->scan_progress()->isHidden());
    QVERIFY(!w.state().log.suspect_marks.empty());
    w.follow_action()->trigger();
    Append(path_, "- Борис killed by Ann from mp_wpn_ak74 HT=6 BT=8 HIT=9.90 AP=9.38 HIM=955.24\r\n");
    w.PollFollowedLog();
    shots->WaitForScan();
    QTRY_VERIFY(shots->scan_progress()->isHidden());
    QCOMPARE(w.state().log.kill_format, 3);
    const MarkList followed = w.state().log.suspect_marks;
    w.RefreshCommand();
    shots->WaitForScan();
    QTRY_VERIFY(shots->scan_progress()->isHidden());
    QVERIFY(w.state().log.suspect_marks == followed);
  }

  // A flush of a retail server (truncate, then everything and more) adds the
  // new lines without reading the log again and without the restart notice.
  void AFlushAddsTheNewLinesSilently() {
    MainWindow& w = *window_;
    w.LoadNewLog(path_);
    w.follow_action()->trigger();
    const std::uint64_t generation = w.state().generation;
    QVERIFY(WriteBytes(path_, ""));
    w.PollFollowedLog();
    QVERIFY(WriteBytes(path_, kStart + kMore));
    w.PollFollowedLog();
    QCOMPARE(w.state().generation, generation);
    QCOMPARE(w.follow_panel()->text().left(26), QStringLiteral("Сервер записал лог: +3 стр"));
    QCOMPARE(w.state().log.kill_lines.size(), std::size_t{3});
  }

  // "Архив логов сервера" on: while the log is followed, its session is
  // mirrored into the folder, a flush included; off: no keeper.
  void KeepingArchivesTheFollowedLog() {
    MainWindow& w = *window_;
    KeepPanel* panel = w.settings_page()->keep_panel();
    const QString folder = config_->File(QStringLiteral("archive"));
    panel->folder_field()->SetText(folder);
    panel->on_box()->setChecked(true);
    QVERIFY(panel->settings().on);
    QCOMPARE(ReadKeepSettings(config_->fs() / "options.ini").folder, folder.toStdString());
    w.LoadNewLog(path_);
    w.follow_action()->trigger();
    w.PollFollowedLog();
    Append(path_, kMore);
    w.PollFollowedLog();
    QVERIFY(WriteBytes(path_, ""));  // a flush: cut, then all again
    w.PollFollowedLog();
    QVERIFY(WriteBytes(path_, kStart + kMore + kMore));
    w.PollFollowedLog();
    const QStringList archives = QDir(folder).entryList({"server_*.log"}, QDir::Files);
    QCOMPARE(archives.size(), 1);
    QFile archive(QDir(folder).filePath(archives.first()));
    QVERIFY(archive.open(QIODevice::ReadOnly));
    QCOMPARE(archive.readAll(), kStart + kMore + kMore);
    QVERIFY(panel->state_label()->text().contains(archives.first()));
    panel->on_box()->setChecked(false);
    QVERIFY(w.following());
  }

 private:
  std::unique_ptr<ScratchConfig> config_;
  QString path_;
  std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(FollowTest)
#include "follow_test.moc"
