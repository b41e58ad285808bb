// The identity index in the desktop program: the dossier's "В других логах"
// (the note without an index, the other logs' nicks, a double click, answers
// of an older request dropped) and the settings' "Обновить индекс" job.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include "app/app_state.h"
#include "app/index_job.h"
#include "app/index_panel.h"
#include "app/other_logs_section.h"
#include "app/path_field.h"
#include "app_test_support.h"
#include "index/index_settings.h"
#include "index/index_store.h"
#include "index/indexer.h"

using namespace vigilog;
using namespace vigilog::app;
using namespace vigilog::app::testing;

namespace {

// In the sample, Pilot.exe shares 79.125.242.8 with "#" and "Бандит_pro".
const std::string kPilotHash = "ca089afa70abf59b23249ba879424190";
const std::string kPilotIp = "79.125.242.8";

// Converts with toStdString, which encodes UTF-8, so Cyrillic folder names reach the index layer
// intact.
std::string Utf8(const QString& s) { return s.toStdString(); }

struct Indexed {
  ScratchConfig config;
  QString logs = config.File(QStringLiteral("logs"));
  // The panel in the third test writes here too, because it is given the same config folder. The
  // later IndexStore read of this path depends on that.
  std::filesystem::path db = config.fs() / kIndexFileName;
  QString a, b;

  Indexed() {
    QDir().mkpath(logs);
    a = logs + QStringLiteral("/a.log");
    b = logs + QStringLiteral("/b.log");
    QFile::copy(SourcePath(QStringLiteral("data/sample/server.log")), a);
    QFile::copy(SourcePath(QStringLiteral("data/sample/server.log")), b);
  }
  // Builds the index synchronously over the logs folder. Only the folder and the database path are
  // set; the other request fields keep their defaults.
  void Index() {
    IndexRequest r;
    r.dir = Utf8(logs);
    r.db_path = db;
    IndexFolder(r);
  }
};

// The spy is made after Show has returned, so this relies on Show answering later through the
// event loop. It returns false after 10 s with no answer.
bool WaitAnswer(OtherLogsSection& section) {
  QSignalSpy answered(&section, &OtherLogsSection::answered);
  return answered.wait(10000);
}

}  // namespace

class IndexUiTest : public QObject {
  Q_OBJECT
 private slots:
  void SectionSaysHowToMakeAnIndexThenListsTheOtherLogs() {
    Indexed f;
    OtherLogsSection section;
    // a.log is passed as the open log, so its own rows are left out and only b.log can be listed.
    section.Show(f.db, "Pilot.exe", {kPilotHash}, {kPilotIp}, Utf8(f.a));
    QVERIFY(WaitAnswer(section));
    QVERIFY(section.note()->text().contains(QStringLiteral("«Обновить индекс»")));
    QCOMPARE(section.list()->topLevelItemCount(), 0);
    QVERIFY(!std::filesystem::exists(f.db));  // asking never makes one

    f.Index();
    section.Show(f.db, "Pilot.exe", {kPilotHash}, {kPilotIp}, Utf8(f.a));
    QVERIFY(WaitAnswer(section));
    QVERIFY(section.note()->isHidden());
    QTreeWidget* list = section.list();
    // Two rows, one for each other nick sharing Pilot's IP. Column 0 is the nick, column 2 the
    // log's file name and column 3 the shared IP.
    QCOMPARE(list->topLevelItemCount(), 2);
    QStringList nicks;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QCOMPARE(list->topLevelItem(i)->text(2), QStringLiteral("b.log"));
      QCOMPARE(list->topLevelItem(i)->text(3), QString::fromStdString(kPilotIp));
      nicks << list->topLevelItem(i)->text(0);
    }
    // Sorted because the test does not fix the order of the rows.
    nicks.sort();
    QCOMPARE(nicks, QStringList({QStringLiteral("#"), QStringLiteral("Бандит_pro")}));

    QSignalSpy open(&section, &OtherLogsSection::openRequested);
    // A double click asks to open that row's log. The first argument is the log's path, the second
    // the row's nick.
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    QCOMPARE(open.count(), 1);
    QVERIFY(open[0][0].toString().endsWith(QStringLiteral("b.log")));
    QCOMPARE(open[0][1].toString(), list->topLevelItem(0)->text(0));

    // A player with no one else says so.
    section.Show(f.db, "Клык", {"528b0ce5832548f15147c6500ecb61c9"}, {"213.199.28.66"},
                 Utf8(f.a));
    // This hash and IP belong to a player who shares them with nobody, so the note replaces the
    // list.
    QVERIFY(WaitAnswer(section));
    QCOMPARE(section.note()->text(), QStringLiteral("нет совпадений"));
  }

  void AnswerOfAClearedRequestIsDropped() {
    Indexed f;
    f.Index();
    OtherLogsSection section;
    QSignalSpy answered(&section, &OtherLogsSection::answered);
    // An empty current log means no log is excluded from the answer.
    section.Show(f.db, "Pilot.exe", {kPilotHash}, {kPilotIp}, "");
    section.Clear();  // another log was opened meanwhile
    // No answer may arrive within 1.5 s, because Clear drops the pending request's result.
    QVERIFY(!answered.wait(1500));
    QCOMPARE(section.list()->topLevelItemCount(), 0);
  }

  void UpdateRunsAsAJobAndKeepsTheFolder() {
    Indexed f;
    AppState state;
    state.config_dir = f.config.fs();
    IndexPanel panel(state);
    panel.show();

    // With no folder the panel only sets a status text; no job starts.
    panel.update_button()->click();  // no folder yet
    QCOMPARE(panel.status_label()->text(), QStringLiteral("Укажите папку логов."));
    QVERIFY(!panel.job()->running());

    panel.folder_field()->SetText(f.logs);
    // Unchecked so the test can see that false is stored, not just the default.
    panel.subfolders_box()->setChecked(false);
    // The spy is made before the click because the job finishes in the background.
    QSignalSpy finished(panel.job(), &IndexJob::finished);
    panel.update_button()->click();
    QVERIFY(panel.job()->running());
    // The button stays disabled while the job runs, so a second run cannot start over it.
    QVERIFY(!panel.update_button()->isEnabled());
    QVERIFY(finished.wait(30000));
    QVERIFY(panel.update_button()->isEnabled());
    QVERIFY2(panel.status_label()->text().startsWith(
                 QStringLiteral("Индекс обновлён: прочитано логов 2, без изменений 0")),
             qPrintable(panel.status_label()->text()));
    // The folder and the subfolders flag are written to options.ini in the config folder.
    const IndexSettings kept = ReadIndexSettings(f.config.fs() / "options.ini");
    QCOMPARE(QString::fromStdString(kept.folder), f.logs);
    QVERIFY(!kept.subfolders);

    // A folder that is not there is said, and the index stays as it was.
    panel.folder_field()->SetText(f.logs + QStringLiteral("/nowhere"));
    // The same spy is reused; wait() blocks until a new finished signal comes.
    panel.update_button()->click();
    QVERIFY(finished.wait(30000));
    QVERIFY2(panel.status_label()->text().contains(QStringLiteral("nowhere")),
             qPrintable(panel.status_label()->text()));
    // Read mode only. The two logs from the first run are still there, so the failed run left the
    // index unchanged.
    IndexStore store(f.db, IndexStore::Mode::kRead);
    QCOMPARE(store.Logs().size(), std::size_t{2});
  }
};

QTEST_MAIN(IndexUiTest)
#include "index_ui_test.moc"
