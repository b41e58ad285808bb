// Page "Чат": built once on showing (a big chat in the background), "Чат пуст", colours, copy texts,
// right-click row selection, and the model's consistency.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QtTest>

#include "app/chat_model.h"
#include "app/chat_page.h"
#include "app/row_grid_view.h"

using namespace vigilog;
using namespace vigilog::app;

// Each slot gets a fresh AppState and ChatPage from init() and loses them in cleanup(), and a
// QAbstractItemModelTester watches the page's model the whole time, so a bad index or an
// unbalanced model signal fails the running test.
class ChatPageTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void BuiltOnShowingAndOnlyOnce();
  void NoMessageShowsChatEmpty();
  void RefreshKeepsABuiltChat();
  void SpeakerColumnIsDarkRed();
  void CopiesSelectedRowsInTheGridFormat();
  void RightClickSelectsTheRowUnderThePointer();
  void ColumnsFitTheirWidestText();
  void ShowingAgainRestoresTheFittedWidths();
  void BigChatIsBuiltInTheBackground();
  void BackgroundBuildTakesLinesAppendedMeanwhile();
  void BackgroundBuildOfAnEarlierLoadIsDropped();

 private:
  void Load(std::vector<std::string> lines);

  // Owns the chat strings whose views state_->log.chat_lines holds. Pages and background builds
  // read through those views, so these strings must not move or die while either could still read
  // them.
  std::vector<std::string> storage_;
  AppState* state_ = nullptr;
  ChatPage* page_ = nullptr;
  QAbstractItemModelTester* tester_ = nullptr;
};

void ChatPageTest::init() {
  state_ = new AppState;
  page_ = new ChatPage(*state_);
  page_->resize(500, 300);
  // Made after the page, so the model is checked from its first change. The QtTest mode turns a
  // model fault into a failure of the current test.
  tester_ = new QAbstractItemModelTester(page_->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void ChatPageTest::cleanup() {
  // Torn down in reverse order of creation: the tester before the page whose model it watches, the
  // page before the state it was built on.
  delete tester_;
  delete page_;
  delete state_;
}

// Assigning storage_ frees the previous strings, and chat_lines is then pointed at the new ones. A
// test that needs the old strings kept alive has to move them out before calling this.
void ChatPageTest::Load(std::vector<std::string> lines) {
  storage_ = std::move(lines);
  state_->log.chat_lines.assign(storage_.begin(), storage_.end());
}

// The three prefixes ("~ ", "- " and none) all give rows. The speaker cell ends at the first " :
// ", so "Чат: Raven : a : b" splits into "Raven :" and " a : b".
void ChatPageTest::BuiltOnShowingAndOnlyOnce() {
  Load({"~ Чат: Raven : всем привет", "- Чат: Wolf_77 : gg", "Чат: Raven : a : b"});
  page_->OnLogCleared();
  page_->OnLogLoaded();
  // A load while hidden only marks the chat as stale. The model keeps its one-column form until
  // the page is shown.
  QCOMPARE(page_->model()->columnCount(), 1);  // not built until shown
  QSignalSpy progress(page_, &ChatPage::progressChanged);
  page_->show();
  QCOMPARE(page_->model()->columnCount(), 2);
  QCOMPARE(page_->model()->rowCount(), 3);
  QCOMPARE(page_->model()->index(0, 0).data().toString(), QStringLiteral("Raven :"));
  QCOMPARE(page_->model()->index(0, 1).data().toString(), QStringLiteral(" всем привет"));
  QCOMPARE(page_->model()->index(2, 1).data().toString(), QStringLiteral(" a : b"));
  QVERIFY(page_->copy_action()->isVisible());
  QVERIFY(!progress.isEmpty());
  // The progress signal's third argument is false in its last emission, once the build is done.
  QCOMPARE(progress.last().at(2).toBool(), false);  // hidden at the end
  // Showing it again changes no row.
  QSignalSpy reset(page_->model(), &QAbstractItemModel::modelReset);
  page_->hide();
  page_->show();
  QCOMPARE(page_->model()->rowCount(), 3);
  QCOMPARE(reset.count(), 0);
}

void ChatPageTest::NoMessageShowsChatEmpty() {
  // Neither line has the "Чат: speaker : message" shape, so there are no rows. The model falls
  // back to one column with the "Чат пуст" placeholder, and copying is hidden.
  Load({"Чат сервера закрыт", "Raven : hi Чат"});
  page_->OnLogCleared();
  page_->OnLogLoaded();
  page_->show();
  QCOMPARE(page_->model()->columnCount(), 1);
  QCOMPARE(page_->model()->rowCount(), 1);
  QCOMPARE(page_->model()->index(0, 0).data().toString(), QStringLiteral("Чат пуст"));
  QVERIFY(!page_->copy_action()->isVisible());
  // A log without chat lines at all says the same.
  Load({});
  page_->hide();
  page_->OnLogCleared();
  page_->show();
  QCOMPARE(page_->model()->index(0, 0).data().toString(), QStringLiteral("Чат пуст"));
  // "Чат пуст" is looked at again: a later load with messages fills it.
  Load({"@ Чат: Raven : на базу"});
  page_->hide();
  page_->OnLogLoaded();
  page_->show();
  QCOMPARE(page_->model()->rowCount(), 1);
  QCOMPARE(page_->model()->columnCount(), 2);
  QCOMPARE(page_->model()->index(0, 1).data().toString(), QStringLiteral(" на базу"));
}

// Once real rows exist, OnLogLoaded (a refresh) leaves them as they are, even when lines were
// added. Only OnLogCleared makes the next show build again.
void ChatPageTest::RefreshKeepsABuiltChat() {
  Load({"~ Чат: Raven : one"});
  page_->OnLogCleared();
  page_->show();
  page_->hide();
  Load({"~ Чат: Raven : one", "~ Чат: Raven : two"});
  page_->OnLogLoaded();  // a refresh: no clear
  page_->show();
  QCOMPARE(page_->model()->rowCount(), 1);
  page_->hide();
  page_->OnLogCleared();  // an open
  // Cleared, the model shows an empty cell until the page is shown again.
  QCOMPARE(page_->model()->index(0, 0).data().toString(), QString());
  page_->show();
  QCOMPARE(page_->model()->rowCount(), 2);
}

void ChatPageTest::SpeakerColumnIsDarkRed() {
  Load({"~ Чат: Raven : hi"});
  page_->show();
  // Only the speaker column sets a foreground; the message column leaves the role invalid, so it
  // keeps the view's default colour.
  QCOMPARE(page_->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 0, 0));
  QVERIFY(!page_->model()->index(0, 1).data(Qt::ForegroundRole).isValid());
}

void ChatPageTest::CopiesSelectedRowsInTheGridFormat() {
  Load({"~ Чат: Raven : one", "~ Чат: Wolf : two", "~ Чат: Bob : three"});
  page_->show();
  RowGridView* grid = page_->grid();
  grid->selectRow(1);
  page_->copy_action()->trigger();
  // A single row is copied as its cells joined by a tab, with no line end. Two rows, as below,
  // each end with "\r\n".
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Wolf :\t two"));
  grid->selectionModel()->select(QItemSelection(page_->model()->index(0, 0), page_->model()->index(1, 1)),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  page_->copy_action()->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Raven :\t one\r\nWolf :\t two\r\n"));
}

void ChatPageTest::RightClickSelectsTheRowUnderThePointer() {
  Load({"~ Чат: Raven : one", "~ Чат: Wolf : two", "~ Чат: Bob : three", "~ Чат: Al : four"});
  page_->show();
  // Waiting for exposure gives visualRect real geometry, so the press lands on row 2.
  QVERIFY(QTest::qWaitForWindowExposed(page_));
  RowGridView* grid = page_->grid();
  grid->selectRow(0);
  const QPoint row2 = grid->visualRect(page_->model()->index(2, 0)).center();
  QTest::mousePress(grid->viewport(), Qt::RightButton, {}, row2);
  QCOMPARE(grid->SelectedRows(), (std::vector<int>{2}));
  // With two or more rows selected the selection stays.
  grid->selectionModel()->select(QItemSelection(page_->model()->index(0, 0), page_->model()->index(1, 1)),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QTest::mousePress(grid->viewport(), Qt::RightButton, {}, row2);
  QCOMPARE(grid->SelectedRows(), (std::vector<int>{0, 1}));
}

void ChatPageTest::ColumnsFitTheirWidestText() {
  Load({"~ Чат: R : x", "~ Чат: A_much_longer_nick : a longer message"});
  page_->show();
  RowGridView* grid = page_->grid();
  const QFontMetrics fm(grid->font());
  // Worked bounds: the speaker column is fitted to "A_much_longer_nick :", the widest speaker
  // text, within 2 pixels under and 12 over its advance.
  QVERIFY(grid->columnWidth(0) >= fm.horizontalAdvance(QStringLiteral("A_much_longer_nick :")) - 2);
  QVERIFY(grid->columnWidth(0) < fm.horizontalAdvance(QStringLiteral("A_much_longer_nick :")) + 12);
  QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 18);
  QVERIFY(grid->verticalHeader()->isHidden());
  QVERIFY(grid->horizontalHeader()->isHidden());
}

void ChatPageTest::ShowingAgainRestoresTheFittedWidths() {
  Load({"~ Чат: R : x", "~ Чат: A_much_longer_nick : a longer message"});
  page_->show();
  RowGridView* grid = page_->grid();
  const int speaker = grid->columnWidth(0);
  const int message = grid->columnWidth(1);
  // Both widths are set as if dragged by hand. Showing the page again must put back the fitted
  // widths, not keep these.
  grid->setColumnWidth(0, 3);  // dragged by hand
  grid->setColumnWidth(1, 700);
  page_->hide();
  page_->show();
  QCOMPARE(grid->columnWidth(0), speaker);
  QCOMPARE(grid->columnWidth(1), message);
  // A new build measures its own rows.
  Load({"~ Чат: A_much_longer_nick_still_longer : m"});
  page_->hide();
  page_->OnLogCleared();
  page_->show();
  // The longer nick widens the speaker column, and the one-letter message "m" narrows the message
  // column, so the widths come from the new rows.
  QVERIFY(grid->columnWidth(0) > speaker);
  QVERIFY(grid->columnWidth(1) < message);
}

// The rows a big chat gets in the background are those the page builds at
// once for a small one; the grid is blank until they come.
void ChatPageTest::BigChatIsBuiltInTheBackground() {
  const std::vector<std::string> lines = {"~ Чат: Raven : всем привет", "Чат сервера закрыт",
                                          "- Чат: A_much_longer_nick : gg", "Чат: Raven : a : b"};
  Load(lines);
  page_->show();
  const std::vector<ChatRow> at_once = page_->model()->rows();
  const int speaker = page_->grid()->columnWidth(0);
  // Four lines give three rows: "Чат сервера закрыт" is not a message.
  QCOMPARE(at_once.size(), std::size_t{3});
  page_->hide();

  // With the limit lowered to 2, the same four lines take the background path, and the result is
  // compared with at_once.
  page_->set_background_lines(2);
  page_->OnLogCleared();
  // The load's generation is bumped as a new open would do it. A build is kept only for the
  // generation it was started in, as the last test checks.
  ++state_->generation;
  page_->OnLogLoaded();  // hidden: the build starts all the same
  QVERIFY(page_->building());
  QSignalSpy built(page_, &ChatPage::rowsBuilt);
  page_->show();
  QTRY_COMPARE(built.size(), 1);
  QVERIFY(!page_->building());
  QVERIFY(page_->model()->HasMessages());
  QCOMPARE(page_->model()->rows(), at_once);
  QVERIFY(page_->copy_action()->isVisible());
  QCOMPARE(page_->grid()->columnWidth(0), speaker);  // fitted as at once
}

void ChatPageTest::BackgroundBuildTakesLinesAppendedMeanwhile() {
  Load({"~ Чат: Raven : one", "~ Чат: Wolf : two", "~ Чат: Bob : three"});
  // Room for the line appended below, so the views taken by the build stay valid.
  storage_.reserve(storage_.size() + 1);
  state_->log.chat_lines.assign(storage_.begin(), storage_.end());
  // A limit of 1 sends these three lines to the background.
  page_->set_background_lines(1);
  page_->OnLogCleared();
  page_->show();
  page_->OnLogLoaded();
  QVERIFY(page_->building());
  // This stays within the reserved capacity, so the three strings the build already holds views
  // into are not moved.
  storage_.push_back("~ Чат: Al : four");
  state_->log.chat_lines.push_back(storage_.back());
  page_->OnLogGrew(3);  // the grid is not built yet: nothing to add to
  QSignalSpy built(page_, &ChatPage::rowsBuilt);
  QTRY_COMPARE(built.size(), 1);
  // Four rows: the background build also took the line appended after it started.
  QCOMPARE(page_->model()->rowCount(), 4);
  QCOMPARE(page_->model()->rows().back().message, std::string(" four"));
}

void ChatPageTest::BackgroundBuildOfAnEarlierLoadIsDropped() {
  Load({"~ Чат: Raven : old one", "~ Чат: Raven : old two"});
  page_->set_background_lines(1);
  page_->OnLogCleared();
  page_->OnLogLoaded();
  QVERIFY(page_->building());
  // Another log opened before the rows came.
  // The earlier build still reads these strings: they stay where they are.
  const std::vector<std::string> old_storage = std::move(storage_);
  Load({"~ Чат: Wolf : new one", "~ Чат: Wolf : new two"});
  page_->OnLogCleared();
  // The new load gets a new generation, so rows from the first build no longer match it.
  ++state_->generation;
  page_->OnLogLoaded();
  QSignalSpy built(page_, &ChatPage::rowsBuilt);
  page_->show();
  QTRY_COMPARE(built.size(), 1);
  QTest::qWait(50);  // the earlier build's rows, had they not been dropped
  QCOMPARE(built.size(), 1);
  QCOMPARE(page_->model()->rowCount(), 2);
  // Only the second load's messages are in the model.
  QCOMPARE(page_->model()->rows()[0].message, std::string(" new one"));
  QCOMPARE(page_->model()->rows()[1].message, std::string(" new two"));
}

// QTEST_MAIN creates the QApplication and runs every private slot, with init() and cleanup()
// around each one.
QTEST_MAIN(ChatPageTest)
#include "chat_page_test.moc"
