// The edition question and the help page: what they show, how they answer
// and how the help's history buttons follow the view.
#include <QAbstractButton>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include "app/edition_dialog.h"
#include "app/help_page.h"
#include "app_test_support.h"

using namespace vigilog::app;
using namespace vigilog::app::testing;

class DialogsTest : public QObject {
  Q_OBJECT
 private slots:
  // The dialog opens with Shadow of Chernobyl chosen and "do not ask" unticked, and without a
  // close button in its frame.
  void EditionDialogShowsItsQuestion() {
    EditionDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Выбор игры"));
    QVERIFY(dialog.RadioButton(EditionDialog::kSoCRadio)->isChecked());
    QCOMPARE(dialog.RadioButton(EditionDialog::kCoPRadio)->text(),
             QString("Зов Припяти"));
    QCOMPARE(dialog.Button(EditionDialog::kApplyButton)->text(),
             QString("Применить"));
    QCOMPARE(dialog.VerificationBox()->text(), QString("Больше не спрашивать"));
    QVERIFY(!dialog.VerificationBox()->isChecked());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
  }

  // Each row pairs the radio to click (0 means none, keeping the default) and the "do not ask"
  // tick with the game_build that Ask must return.
  void EditionDialogAnswers_data() {
    QTest::addColumn<int>("radio");
    QTest::addColumn<bool>("dont_ask");
    QTest::addColumn<int>("build");
    QTest::newRow("untouched: Shadow of Chernobyl") << 0 << false << 3312;
    QTest::newRow("Clear Sky") << int(EditionDialog::kCSRadio) << false << 3795;
    QTest::newRow("Call of Pripyat, do not ask")
        << int(EditionDialog::kCoPRadio) << true << 3967;
  }
  void EditionDialogAnswers() {
    QFETCH(int, radio);
    QFETCH(bool, dont_ask);
    QFETCH(int, build);
    EditionDialog dialog(nullptr);
    QSignalSpy selected(&dialog, &EditionDialog::editionSelected);
    // Ask() blocks in the dialog's own event loop, so the clicks are made from the ModalAnswerer's
    // polling timer once the dialog is up.
    ModalAnswerer answerer([&](QWidget*) {
      // Escape and the close request lead nowhere.
      QTest::keyClick(&dialog, Qt::Key_Escape);
      dialog.close();
      // Still visible: neither Escape nor close() ended Ask(); only "Применить" does.
      QVERIFY(dialog.isVisible());
      if (radio) dialog.RadioButton(radio)->click();
      if (dont_ask) dialog.VerificationBox()->click();
      dialog.Button(EditionDialog::kApplyButton)->click();
    });
    const vigilog::EditionChoice choice = dialog.Ask();
    QCOMPARE(choice.game_build, build);
    QCOMPARE(choice.dont_ask_again, dont_ask);
    // A click takes effect at once, before "Применить".
    QCOMPARE(selected.count(), radio ? 1 : 0);
    if (radio) QCOMPARE(selected.first().first().toInt(), build);
  }

  // ShowHomeIfEmpty loads the home page only while the view has no source; a page already shown is
  // kept.
  void HelpPageLoadsOnFirstVisitOnly() {
    HelpPage page;
    QVERIFY(page.view()->source().isEmpty());
    page.ShowHomeIfEmpty();
    QCOMPARE(page.view()->source(), QUrl("qrc:/help/index.html"));
    QVERIFY(page.view()->toPlainText().contains("sv_listplayers"));
    page.view()->setSource(QUrl("qrc:/help/keys.html"));
    page.ShowHomeIfEmpty();
    QCOMPARE(page.view()->source(), QUrl("qrc:/help/keys.html"));
  }

  void HelpHistoryButtonsFollowTheView() {
    HelpPage page;
    QVERIFY(!page.back_button()->isEnabled());
    QVERIFY(!page.forward_button()->isEnabled());
    page.GoHome();
    QVERIFY(!page.back_button()->isEnabled());
    // The relative link "shots.html" is resolved under qrc:/help/. Each move within the help
    // enables or disables back and forward as the view's history allows.
    emit page.view()->anchorClicked(QUrl("shots.html"));
    QCOMPARE(page.view()->source(), QUrl("qrc:/help/shots.html"));
    QVERIFY(page.back_button()->isEnabled());
    QVERIFY(!page.forward_button()->isEnabled());
    page.back_button()->click();
    QCOMPARE(page.view()->source(), QUrl("qrc:/help/index.html"));
    QVERIFY(!page.back_button()->isEnabled());
    QVERIFY(page.forward_button()->isEnabled());
    page.forward_button()->click();
    QCOMPARE(page.view()->source(), QUrl("qrc:/help/shots.html"));
    page.home_button()->click();
    QCOMPARE(page.view()->source(), QUrl("qrc:/help/index.html"));
  }

  void WebLinksGoToTheBrowserAndTheViewStays() {
    HelpPage page;
    page.GoHome();
    QSignalSpy external(&page, &HelpPage::externalLinkRequested);
    // The web link is handed on through externalLinkRequested, and the view's source stays on the
    // index.
    emit page.view()->anchorClicked(QUrl("https://example.org/x"));
    QCOMPARE(external.count(), 1);
    QCOMPARE(page.view()->source(), QUrl("qrc:/help/index.html"));
    // Nothing but a web address reaches the desktop.
    emit page.view()->anchorClicked(QUrl("file:///bin/sh"));
    QCOMPARE(external.count(), 1);
  }

  void EveryHelpPageLinkResolves() {
    HelpPage page;
    for (const char* name : {"index", "shots", "colours", "setup", "keys"}) {
      page.view()->setSource(QUrl(QString("qrc:/help/%1.html").arg(name)));
      // The page name given to QVERIFY2 tells which help page came up empty.
      QVERIFY2(!page.view()->toPlainText().isEmpty(), name);
    }
  }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
