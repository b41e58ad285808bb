// The log view: selection by keys and mouse, copy with CR LF, the colours of
// the two modes, and a big buffer.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QtTest>

#include "app/log_view.h"
#include "log_text_fixture.h"

using vigilog::app::LineLook;
using vigilog::app::LogView;
using vigilog::app::TextPos;
using vigilog::app::testing::MakeLogText;

namespace {

// Whether some pixel of text row `row` has exactly `colour`.
bool RowHasColour(const QImage& image, const LogView& view, int row, QColor colour) {
  // Rows are assumed to start at the viewport top, one line_height apart, with no scrolling.
  const int y0 = row * view.line_height();
  for (int y = y0; y < y0 + view.line_height() && y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Only RGB is compared, so alpha differences are ignored.
      if (image.pixelColor(x, y).rgb() == colour.rgb()) return true;
    }
  }
  return false;
}

}  // namespace

class LogViewTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void SelectionOverLinesCopiesWithCrLf();
  void KeysMoveAndSelect();
  void MouseDragSelects();
  void DoubleClickSelectsAWord();
  void PlainModeIsBlackOnWhite();
  void ConsoleModeDrawsEachLineInItsLook();
  void SelectionHasItsColours();
  void BigBufferScrollsToTheEnd();
  void CopyItemFollowsTheSelection();

 private:
  // The view is created in init and deleted in cleanup, so each slot starts with the same four
  // lines and no selection.
  LogView* view_ = nullptr;
};

void LogViewTest::init() {
  view_ = new LogView;
  view_->resize(400, 200);
  view_->SetText(MakeLogText({"Raven killed Wolf", "! Чат: привет", "", "$ last line"}));
  view_->show();
  // The window must be exposed before grabs and synthetic input give usable results.
  QVERIFY(QTest::qWaitForWindowExposed(view_));
}

void LogViewTest::cleanup() {
  delete view_;
  view_ = nullptr;
}

void LogViewTest::SelectionOverLinesCopiesWithCrLf() {
  // TextPos is {line, column} and the end column is excluded. Each line end between the two
  // positions copies as CR LF, including the empty line's.
  view_->Select(TextPos{0, 2}, TextPos{3, 3});
  QCOMPARE(view_->SelectedText(), QStringLiteral("ven killed Wolf\r\n! Чат: привет\r\n\r\n$ l"));
  // Columns count characters, not bytes.
  view_->Select(TextPos{1, 2}, TextPos{1, 5});
  QCOMPARE(view_->SelectedText(), QStringLiteral("Чат"));
  view_->CopySelection();
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Чат"));
  // Backwards selections copy the same text.
  view_->Select(TextPos{1, 5}, TextPos{1, 2});
  QCOMPARE(view_->SelectedText(), QStringLiteral("Чат"));
}

void LogViewTest::KeysMoveAndSelect() {
  view_->setFocus();
  QTest::keyClick(view_, Qt::Key_Down);
  QTest::keyClick(view_, Qt::Key_End);
  QCOMPARE(view_->caret(), (TextPos{1, 13}));
  // With Shift held, Home keeps the anchor at column 13 and moves the caret to 0, selecting the
  // whole line.
  QTest::keyClick(view_, Qt::Key_Home, Qt::ShiftModifier);
  QCOMPARE(view_->SelectedText(), QStringLiteral("! Чат: привет"));
  QTest::keyClick(view_, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("! Чат: привет"));
  // Up keeps the column where it can; Right past a line end goes to the next line.
  QTest::keyClick(view_, Qt::Key_Up);
  QCOMPARE(view_->caret(), (TextPos{0, 0}));
  // An unshifted move drops the selection.
  QVERIFY(!view_->HasSelection());
  QTest::keyClick(view_, Qt::Key_End);
  QTest::keyClick(view_, Qt::Key_Right);
  QCOMPARE(view_->caret(), (TextPos{1, 0}));
  QTest::keyClick(view_, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  // Ctrl+Shift+End goes to the end of the last line, which has 11 characters.
  QCOMPARE(view_->caret(), (TextPos{3, 11}));
  QTest::keyClick(view_, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(view_->anchor(), (TextPos{0, 0}));
  QCOMPARE(view_->caret(), (TextPos{3, 11}));
}

void LogViewTest::MouseDragSelects() {
  QWidget* vp = view_->viewport();
  const int lh = view_->line_height();
  const int cw = view_->char_width();
  // Points are placed at 2 + column × char_width, with y in the middle of a row. The press is at
  // {0,6} and the release at {1,3}.
  QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(2 + 6 * cw, lh / 2));
  QTest::mouseMove(vp, QPoint(2 + 3 * cw, lh + lh / 2));
  QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(2 + 3 * cw, lh + lh / 2));
  QCOMPARE(view_->anchor(), (TextPos{0, 6}));
  QCOMPARE(view_->caret(), (TextPos{1, 3}));
  QCOMPARE(view_->SelectedText(), QStringLiteral("killed Wolf\r\n! Ч"));
  // A shift-click extends the selection from its anchor.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, QPoint(2 + 12 * cw, lh / 2));
  QCOMPARE(view_->SelectedText(), QStringLiteral("killed"));
}

void LogViewTest::DoubleClickSelectsAWord() {
  const int cw = view_->char_width();
  const int lh = view_->line_height();
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, QPoint(2 + 8 * cw + cw / 3, lh + lh / 2));
  QCOMPARE(view_->SelectedText(), QStringLiteral("привет"));
}

void LogViewTest::PlainModeIsBlackOnWhite() {
  // This rule would paint every line red.
  view_->SetLineLookFunction([](std::string_view) { return LineLook{QColor(255, 0, 0), false, false}; });
  view_->SetConsoleMode(false);
  const QImage image = view_->viewport()->grab().toImage();
  // The bottom-right corner holds no text, so it shows the background.
  QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), QColor(Qt::white));
  QVERIFY(RowHasColour(image, *view_, 0, Qt::black));
  QVERIFY(!RowHasColour(image, *view_, 0, QColor(255, 0, 0)));  // no rule runs in plain mode
}

void LogViewTest::ConsoleModeDrawsEachLineInItsLook() {
  // Lines starting with "!" or "$" get their own colours; the rest get a default LineLook.
  view_->SetLineLookFunction([](std::string_view line) {
    if (line.starts_with("!")) return LineLook{QColor(219, 0, 0), false, false};
    if (line.starts_with("$")) return LineLook{QColor(255, 0, 255), true, false};
    return LineLook{};
  });
  view_->SetConsoleMode(true);
  const QImage image = view_->viewport()->grab().toImage();
  QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), QColor(Qt::black));
  QVERIFY(RowHasColour(image, *view_, 0, view_->ConsolePlainColour()));
  QVERIFY(RowHasColour(image, *view_, 1, QColor(219, 0, 0)));
  // The rule's colour replaces the plain one across the whole of row 1.
  QVERIFY(!RowHasColour(image, *view_, 1, view_->ConsolePlainColour()));
  QVERIFY(RowHasColour(image, *view_, 3, QColor(255, 0, 255)));
}

void LogViewTest::SelectionHasItsColours() {
  // The same selection colours are checked in both modes, switching the mode on the one view.
  for (bool console : {false, true}) {
    view_->SetConsoleMode(console);
    view_->Select(TextPos{0, 0}, TextPos{0, 5});
    const QImage image = view_->viewport()->grab().toImage();
    const int y = view_->line_height() / 2;
    bool background = false;
    // The middle of row 0 is scanned across the five selected character cells, looking for the
    // selection background.
    for (int x = 0; x < 5 * view_->char_width(); ++x) {
      background |= image.pixelColor(x, y) == QColor(241, 193, 94);
    }
    QVERIFY2(background, console ? "console" : "plain");
    // Selected text is drawn black in both modes, even on the console's black background.
    QVERIFY(RowHasColour(image, *view_, 0, Qt::black));
  }
}

void LogViewTest::BigBufferScrollsToTheEnd() {
  // 200000 lines check that Ctrl+End reaches the last line and that the scroll range covers it.
  std::vector<std::string> lines(200000);
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = "line " + std::to_string(i);
  view_->SetText(MakeLogText(lines));
  view_->setFocus();
  QTest::keyClick(view_, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(view_->caret().line, 199999);
  QCOMPARE(view_->verticalScrollBar()->value(), view_->verticalScrollBar()->maximum());
  // The last line must be inside the visible range once scrolled to the maximum.
  QVERIFY(view_->FirstVisibleLine() + view_->VisibleLineCount() >= 200000);
  view_->Select(TextPos{199998, 0}, TextPos{199999, 4});
  // The last line has no line end, so the copy stops at column 4 with no trailing CR LF.
  QCOMPARE(view_->SelectedText(), QStringLiteral("line 199998\r\nline"));
}

void LogViewTest::CopyItemFollowsTheSelection() {
  // The copy item stays hidden until SetCopyItemVisible is called.
  QVERIFY(!view_->copy_action()->isVisible());
  view_->SetCopyItemVisible(true);
  // Anchor equal to caret is an empty selection, so copying is disabled.
  view_->Select(TextPos{0, 0}, TextPos{0, 0});
  // PrepareContextMenu sets the item's enabled state from the current selection, so it is called
  // again after each Select.
  view_->PrepareContextMenu();
  QVERIFY(!view_->copy_action()->isEnabled());
  view_->Select(TextPos{0, 0}, TextPos{0, 5});
  view_->PrepareContextMenu();
  QVERIFY(view_->copy_action()->isEnabled());
  QCOMPARE(view_->copy_action()->text(), QStringLiteral("Копировать"));
}

QTEST_MAIN(LogViewTest)
#include "log_view_test.moc"
