// Page "Просмотр оригинального лога": enabled states, open versus refresh,
// the find command and its dialog, the colour mode and `asconsole`.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "app/find_dialog.h"
#include "app/log_page.h"
#include "app/log_view.h"
#include "log_text_fixture.h"

using namespace vigilog::app;
using vigilog::app::testing::MakeLogText;

// Each test gets a fresh AppState and LogPage from init(), and cleanup() deletes them.
class LogPageTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void ButtonsWaitForTheFirstOpen();
  void RefreshKeepsTheViewAndOpenReplacesIt();
  void ModeFollowsTheToggleAndTheSetting();
  void FindNeedsThePageAndText();
  void FindForwardsAndBackwards();
  void FindNothingSaysSoAndKeepsTheSelection();
  void ConsoleColoursOfTheExampleLines();
  void AnotherLogForgetsTheSelectionAndTheFind();
  void FindDialogKeepsTheFoundLineClear();

 private:
  // Runs one find-next through the dialog and waits for its end.
  bool FindNext(const QString& text, bool down, bool match_case = false, bool whole_word = false);

  // Owned by the fixture. page_ is built over *state_, so state_ must outlive it.
  AppState* state_ = nullptr;
  LogPage* page_ = nullptr;
};

// Runs before every test. The fixed 500x300 size gives the view a known visible area.
void LogPageTest::init() {
  state_ = new AppState;
  page_ = new LogPage(*state_);
  page_->resize(500, 300);
}

// The page goes first because it works on *state_ (it writes options.asconsole), and deleting the
// state first would leave it referring to freed memory.
void LogPageTest::cleanup() {
  delete page_;
  delete state_;
}

void LogPageTest::ButtonsWaitForTheFirstOpen() {
  QVERIFY(!page_->console_action()->isEnabled());
  QVERIFY(!page_->find_action()->isEnabled());
  QCOMPARE(page_->find_action()->toolTip(), QStringLiteral("Ctrl+F"));
  QVERIFY(!page_->view()->copy_action()->isVisible());
  state_->log.buffer = MakeLogText({"a", "b"});
  // An open is OnLogCleared followed by OnLogLoaded. OnLogLoaded alone is a refresh.
  page_->OnLogCleared();
  page_->OnLogLoaded();
  QVERIFY(page_->console_action()->isEnabled());
  QVERIFY(page_->find_action()->isEnabled());
  QVERIFY(page_->view()->copy_action()->isVisible());
}

void LogPageTest::RefreshKeepsTheViewAndOpenReplacesIt() {
  auto first = MakeLogText({"first"});
  state_->log.buffer = first;
  page_->OnLogCleared();
  page_->OnLogLoaded();
  // Compares pointers: the view shares the state's buffer rather than holding its own copy.
  QCOMPARE(page_->view()->text().get(), first.get());
  state_->log.buffer = MakeLogText({"refreshed"});
  page_->OnLogLoaded();  // a refresh: no clear before it
  // The refresh kept the first buffer, so the view keeps showing the text it already had.
  QCOMPARE(page_->view()->text().get(), first.get());
  auto second = MakeLogText({"second"});
  state_->log.buffer = second;
  page_->OnLogCleared();
  // Clearing empties the view at once, before the new text is loaded.
  QVERIFY(!page_->view()->HasText());
  page_->OnLogLoaded();
  QCOMPARE(page_->view()->text().get(), second.get());
}

void LogPageTest::ModeFollowsTheToggleAndTheSetting() {
  QVERIFY(!page_->ConsoleMode());
  // One call sets all three at once: the action's check mark, the view's mode and the stored
  // option.
  page_->SetConsoleMode(true);  // start-up with asconsole=1, before any log
  QVERIFY(page_->console_action()->isChecked());
  QVERIFY(page_->view()->console_mode());
  QVERIFY(state_->options.asconsole);
  state_->log.buffer = MakeLogText({"a"});
  page_->OnLogCleared();
  page_->OnLogLoaded();
  QVERIFY(page_->view()->console_mode());  // an open keeps the mode
  // Triggering the checked action turns console mode off and clears the option too.
  page_->console_action()->trigger();
  QVERIFY(!page_->view()->console_mode());
  QVERIFY(!state_->options.asconsole);
  // A page made with asconsole on starts in console mode.
  AppState other;
  other.options.asconsole = true;
  LogPage page(other);
  QVERIFY(page.ConsoleMode());
}

void LogPageTest::FindNeedsThePageAndText() {
  // Find opens the dialog only when the page is shown and holds text.
  page_->Find();  // hidden and empty
  QVERIFY(!page_->find_dialog()->isVisible());
  page_->show();
  QVERIFY(QTest::qWaitForWindowExposed(page_));
  page_->Find();  // shown but empty
  QVERIFY(!page_->find_dialog()->isVisible());
  state_->log.buffer = MakeLogText({"Raven killed Wolf"});
  page_->OnLogCleared();
  page_->OnLogLoaded();
  // Columns 6 to 12 of "Raven killed Wolf" cover "killed"; the end column is exclusive.
  page_->view()->Select(TextPos{0, 6}, TextPos{0, 12});
  page_->hide();
  page_->Find();  // another page is shown
  QVERIFY(!page_->find_dialog()->isVisible());
  page_->show();
  page_->Find();
  QVERIFY(page_->find_dialog()->isVisible());
  QCOMPARE(page_->find_dialog()->SearchText(), QStringLiteral("killed"));
  // The dialog opens searching down, ignoring case and without the whole-word limit.
  QVERIFY(page_->find_dialog()->down_button()->isChecked());
  QVERIFY(!page_->find_dialog()->match_case_box()->isChecked());
  QVERIFY(!page_->find_dialog()->whole_word_box()->isChecked());
}

// Sets every dialog control, clicks Find next and waits for the view's findFinished signal. It
// returns that signal's found flag, or false after 10 s with no signal.
bool LogPageTest::FindNext(const QString& text, bool down, bool match_case, bool whole_word) {
  FindDialog* dialog = page_->find_dialog();
  dialog->text_edit()->setText(text);
  (down ? dialog->down_button() : dialog->up_button())->setChecked(true);
  dialog->match_case_box()->setChecked(match_case);
  dialog->whole_word_box()->setChecked(whole_word);
  // The spy is made before the click because the search finishes asynchronously.
  QSignalSpy done(page_->view(), &LogView::findFinished);
  dialog->find_next_button()->click();
  if (!done.wait(10000)) return false;
  return done.first().first().toBool();
}

void LogPageTest::FindForwardsAndBackwards() {
  state_->log.buffer = MakeLogText({"Raven killed Wolf", "wolf_77 killed raven", "Wolf again"});
  page_->OnLogCleared();
  page_->OnLogLoaded();
  page_->show();
  QVERIFY(QTest::qWaitForWindowExposed(page_));
  LogView* view = page_->view();
  QVERIFY(FindNext("wolf", true));
  QCOMPARE(view->anchor(), (TextPos{0, 13}));
  QCOMPARE(view->caret(), (TextPos{0, 17}));
  // The search starts at column 17, past the selection, so the next hit is "wolf" of "wolf_77" at
  // (1,0).
  QVERIFY(FindNext("wolf", true));  // from the end of the selection
  QCOMPARE(view->anchor(), (TextPos{1, 0}));
  QVERIFY(FindNext("wolf", true, false, true));  // "wolf_77" is no whole word
  QCOMPARE(view->anchor(), (TextPos{2, 0}));
  // Searching up from (2,0) with case matched, only the lowercase "wolf" at (1,0) fits; "Wolf" at
  // (0,13) is skipped.
  QVERIFY(FindNext("wolf", false, true));  // up, match case: from the start of the selection
  QCOMPARE(view->anchor(), (TextPos{1, 0}));
  // Without matching case, the next match up from (1,0) is (0,13).
  QVERIFY(FindNext("wolf", false));
  QCOMPARE(view->anchor(), (TextPos{0, 13}));
  QVERIFY(FindNext("RAVEN", true));
  QCOMPARE(view->anchor(), (TextPos{1, 15}));
  QCOMPARE(view->SelectedText(), QStringLiteral("raven"));
}

void LogPageTest::FindNothingSaysSoAndKeepsTheSelection() {
  state_->log.buffer = MakeLogText({"Raven killed Wolf"});
  page_->OnLogCleared();
  page_->OnLogLoaded();
  page_->show();
  QVERIFY(QTest::qWaitForWindowExposed(page_));
  page_->view()->Select(TextPos{0, 0}, TextPos{0, 5});
  QString title, text;
  // The failure message is a modal box, so a timer closes it from inside its own event loop. The
  // 50 ms delay lets the box open first; if none is open, nothing is recorded and the check below
  // fails.
  connect(page_, &LogPage::findFailed, this, [&] {
    QTimer::singleShot(50, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      title = box->windowTitle();
      text = box->text();
      box->accept();
    });
  });
  // "Bandit" is not in the text. A failed find leaves the selection as it was.
  QVERIFY(!FindNext("Bandit", true));
  QTRY_COMPARE(title, QStringLiteral("Поиск"));
  QCOMPARE(text, QStringLiteral("Не удалось найти 'Bandit'"));
  QCOMPARE(page_->view()->SelectedText(), QStringLiteral("Raven"));
  // Up from the start of the selection finds nothing before it either.
  title.clear();
  // An upward search starts at the selection's start (0,0), so the selected "Raven" itself is not
  // found.
  QVERIFY(!FindNext("Raven", false));
  QTRY_COMPARE(title, QStringLiteral("Поиск"));
  QCOMPARE(page_->view()->SelectedText(), QStringLiteral("Raven"));
}

void LogPageTest::AnotherLogForgetsTheSelectionAndTheFind() {
  state_->log.buffer = MakeLogText({"Raven killed Wolf", "Wolf again"});
  page_->OnLogCleared();
  page_->OnLogLoaded();
  page_->show();
  QVERIFY(QTest::qWaitForWindowExposed(page_));
  page_->Find();
  FindDialog* dialog = page_->find_dialog();
  QVERIFY(FindNext("Wolf", true));
  QCOMPARE(page_->view()->anchor(), (TextPos{0, 13}));
  // A find still running when another log is opened is dropped with the text.
  dialog->find_next_button()->click();
  QVERIFY(!dialog->find_next_button()->isEnabled());
  state_->log.buffer = MakeLogText({"Hawk killed Fox", "Fox again"});
  // Opening another log while the find is running.
  page_->OnLogCleared();
  page_->OnLogLoaded();
  // Lets any pending events of the dropped find be handled before the checks.
  QCoreApplication::processEvents();
  QVERIFY(!page_->view()->HasSelection());
  QCOMPARE(page_->view()->caret(), (TextPos{0, 0}));
  // The dialog is ready again and searches the new text from its start.
  QVERIFY(dialog->find_next_button()->isEnabled());
  QVERIFY(FindNext("Fox", true));
  // "Fox" starts at column 12 of "Hawk killed Fox", the first hit from (0,0).
  QCOMPARE(page_->view()->anchor(), (TextPos{0, 12}));
}

void LogPageTest::FindDialogKeepsTheFoundLineClear() {
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) lines.push_back("line " + std::to_string(i));
  lines[200] = "the needle is here";
  state_->log.buffer = MakeLogText(lines);
  page_->OnLogCleared();
  page_->OnLogLoaded();
  page_->move(0, 0);
  page_->show();
  QVERIFY(QTest::qWaitForWindowExposed(page_));
  page_->Find();
  FindDialog* dialog = page_->find_dialog();
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  LogView* view = page_->view();
  QWidget* viewport = view->viewport();
  // Where a line is on the screen.
  const auto on_screen = [view, viewport](std::int64_t line) {
    const int row = static_cast<int>(line - view->FirstVisibleLine());
    return QRect(viewport->mapToGlobal(QPoint(0, row * view->line_height())),
                 QSize(viewport->width(), view->line_height()));
  };
  // The dialog in the middle of the view, where a far find puts its line.
  const QPoint middle = viewport->mapToGlobal(viewport->rect().center());
  // Centres the dialog on the viewport, the spot where a far find brings its line.
  dialog->move(middle.x() - dialog->frameGeometry().width() / 2,
               middle.y() - dialog->frameGeometry().height() / 2);
  // A retry, because a window manager may apply the move later.
  QTRY_VERIFY(dialog->frameGeometry().contains(middle));
  QVERIFY(FindNext("needle", true));
  QCOMPARE(view->caret().line, std::int64_t{200});
  const QRect found = on_screen(200);
  // The found line was scrolled into the viewport.
  QVERIFY(viewport->rect().contains(viewport->mapFromGlobal(found.center())));
  // The dialog must have moved off the found line, either at once or after the window manager's
  // move.
  QTRY_VERIFY2(!dialog->frameGeometry().intersects(found),
               qPrintable(QStringLiteral("dialog %1,%2 %3x%4, line at %5")
                              .arg(dialog->frameGeometry().x())
                              .arg(dialog->frameGeometry().y())
                              .arg(dialog->frameGeometry().width())
                              .arg(dialog->frameGeometry().height())
                              .arg(found.y())));
  // A dialog already clear of the line stays where it is.
  const QPoint kept = dialog->pos();
  QVERIFY(FindNext("line 2", true));
  QCOMPARE(view->caret().line, std::int64_t{201});
  QVERIFY(!dialog->frameGeometry().intersects(on_screen(201)));
  // A dialog already clear of the found line is not moved.
  QCOMPARE(dialog->pos(), kept);
}

void LogPageTest::ConsoleColoursOfTheExampleLines() {
  const QColor plain = page_->view()->ConsolePlainColour();
  struct Case {
    const char* line;
    QColor colour;
  };
  // The expected colour of each line in console mode. The same text with one leading space is
  // drawn in the plain colour.
  const std::vector<Case> cases = {
      {"- killed by Wolf_77 from mp_wpn_abc", QColor(63, 209, 64)},
      {" - killed by Wolf_77 from mp_wpn_abc", plain},
      {"# srv: connected session_id", QColor(63, 209, 64)},
      {"# srv: connected", QColor(94, 183, 182)},
      {"  ; note", QColor(94, 183, 182)},
      {"$ money money", QColor(255, 0, 255)},
      {"! Cannot open file", QColor(219, 0, 0)},
      {"* [win32]: free", QColor(128, 128, 128)},
      {"(name: Raven), (session id: 51)", QColor(63, 209, 64)},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(c.line);
  state_->log.buffer = MakeLogText(lines);
  page_->OnLogCleared();
  page_->OnLogLoaded();
  page_->resize(600, 400);
  page_->SetConsoleMode(true);
  page_->show();
  QVERIFY(QTest::qWaitForWindowExposed(page_));
  // The viewport's pixels, where row i covers y from i*lh up to (i+1)*lh.
  const QImage image = page_->view()->viewport()->grab().toImage();
  const int lh = page_->view()->line_height();
  for (std::size_t row = 0; row < cases.size(); ++row) {
    // On black, the fully covered pixels of the glyphs are the brightest ones.
    QRgb best = 0;
    for (int y = static_cast<int>(row) * lh; y < static_cast<int>(row + 1) * lh; ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb px = image.pixel(x, y);
        // Pure white pixels are skipped as the caret, so they never win as brightest.
        if (px == qRgb(255, 255, 255)) continue;  // the caret
        // The brightest pixel of a row, by the sum of its channels.
        if (qRed(px) + qGreen(px) + qBlue(px) > qRed(best) + qGreen(best) + qBlue(best)) best = px;
      }
    }
    QVERIFY2(best == cases[row].colour.rgb(), qPrintable(QString("%1: %2").arg(cases[row].line).arg(best, 0, 16)));
  }
  // The same lines in plain mode are all black on white.
  page_->SetConsoleMode(false);
  const QImage plain_image = page_->view()->viewport()->grab().toImage();
  // A pixel near the top right corner, away from the text, is the white background.
  QCOMPARE(plain_image.pixelColor(plain_image.width() - 2, 2), QColor(Qt::white));
}

QTEST_MAIN(LogPageTest)
#include "log_page_test.moc"
