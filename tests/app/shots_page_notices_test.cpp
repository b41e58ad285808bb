// What the shots page tells the user about its inputs: a weapon table that
// cannot be read, once per load, and verification answers that fit the bar.
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/dossier_page.h"
#include "app/qt_text.h"
#include "app/shots_page.h"
#include "app/verification_bar_widget.h"
#include "page_fixture.h"
#include "signing/verification_bar.h"

using namespace vigilog;
using namespace vigilog::app;
using vigilog::app::testing::LoadInto;
using vigilog::app::testing::WriteLog;

namespace {

const std::vector<std::string> kLog = {
    "'xrCore' build 3795, Aug 14 2008",
    "- Raven killed by Wolf_77 from mp_wpn_ak74 HT=6 BT=8 HIT=0.50 AP=0.38 HIM=55.24",
    "- Wolf_77 killed by Raven from mp_wpn_ak74 HT=6 BT=8 HIT=0.90 AP=0.38 HIM=55.24",
};

// Written as raw bytes, with CRLF line ends; UnreadableTableIsToldOncePerLoad widens each byte to
// two before writing.
const char kTable[] = "[wpn_CS]\r\n1=mp_wpn_ak74\r\n[mp_wpn_ak74]\r\n0.38=0.6\r\n";

}  // namespace

class ShotsPageNoticesTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void UnreadableTableIsToldOncePerLoad();
  void ReadableOrMissingTableIsNoNews();
  void StatusPanelHoldsEveryAnswer();

 private:
  void WriteTable(const QByteArray& bytes);
  bool Load();

  QTemporaryDir dir_;
  AppState* state_ = nullptr;
  ShotsPage* shots_ = nullptr;
  DossierPage* dossier_ = nullptr;
  QStringList errors_;
};

// Runs before each test. dir_ lives as long as the test object, so a table written by an earlier
// test is removed here, or the next test would read it.
void ShotsPageNoticesTest::init() {
  errors_.clear();
  QFile::remove(dir_.filePath(QStringLiteral("SCSu.su")));
  state_ = new AppState;
  state_->config_dir = std::filesystem::path(dir_.path().toStdString());
  state_->options.hlhit = true;  // the scan reads the table too
  shots_ = new ShotsPage(*state_);
  dossier_ = new DossierPage(*state_);
  // Notices are collected as "title: text" instead of shown, so tests can compare errors_ against
  // exact strings.
  shots_->show_error = [this](const QString& title, const QString& text) {
    errors_ << title + ": " + text;
  };
  shots_->open_url = [](const QUrl&) {};
}

void ShotsPageNoticesTest::cleanup() {
  delete shots_;
  delete dossier_;
  delete state_;
}

void ShotsPageNoticesTest::WriteTable(const QByteArray& bytes) {
  QFile f(dir_.filePath(QStringLiteral("SCSu.su")));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Rewrites server.log, loads it into both pages, then waits for the scan, so any notice it raises
// is already in errors_ when the caller compares.
bool ShotsPageNoticesTest::Load() {
  const QString path = dir_.filePath(QStringLiteral("server.log"));
  WriteLog(path, kLog);
  const bool loaded =
      LoadInto(*state_, std::filesystem::path(path.toStdString()), true, shots_, dossier_);
  shots_->WaitForScan();
  return loaded;
}

void ShotsPageNoticesTest::UnreadableTableIsToldOncePerLoad() {
  // The table saved as UTF-16 without its byte-order mark.
  QByteArray utf16;
  // A zero after each byte gives little-endian UTF-16 of the ASCII text, with no byte-order mark
  // in front.
  for (const char c : QByteArray(kTable)) utf16.append(c).append('\0');
  WriteTable(utf16);
  const QStringList once = {QStringLiteral("Сообщение: Таблица SCSu.su не читается")};

  QVERIFY(Load());
  QCOMPARE(errors_, once);
  // Working with the log reads the table again, and says nothing more.
  for (const char* nick : {"Raven", "Wolf_77"}) {
    // Selecting each nick builds its frag table, which reads the table again; size 1 checks the
    // nick is listed exactly once.
    const auto found = shots_->list_name()->findItems(QString::fromUtf8(nick), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    shots_->list_name()->setCurrentItem(found.first());
  }
  QCOMPARE(errors_, once);

  QVERIFY(Load());  // a new load, a new notice
  // The second load adds the same notice again, so the notice is given once per load, not once in
  // all.
  QCOMPARE(errors_, once + once);
}

void ShotsPageNoticesTest::ReadableOrMissingTableIsNoNews() {
  QVERIFY(Load());  // no table file: an empty table, as ever
  WriteTable(kTable);
  QVERIFY(Load());
  // Neither the missing table nor the readable one yields a notice over the two loads.
  QCOMPARE(errors_, QStringList());
}

void ShotsPageNoticesTest::StatusPanelHoldsEveryAnswer() {
  VerificationBarWidget bar;
  const QFontMetrics fm(bar.status_panel()->font());
  // Every answer the bar can show must fit the panel's content width in the panel's own font, so
  // none is cut off; a failure names the text that did not fit.
  for (std::string_view text : {kBarChecking, kBarAuthentic, kBarNotAuthentic, kBarKeyMissing,
                                kBarKeyUnreadable, kBarLogChanged}) {
    QVERIFY2(fm.horizontalAdvance(Qs(text)) <= bar.status_panel()->contentsRect().width(),
             std::string(text).c_str());
  }
}

QTEST_MAIN(ShotsPageNoticesTest)
#include "shots_page_notices_test.moc"
