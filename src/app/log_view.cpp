/*
 * Draws a log's lines in a monospaced scrolling view whose scroll bars count lines and columns
 * rather than pixels, and lets the user move a caret, select with keys or mouse, copy and search.
 * A TextPos is a line and a column, where a column counts UTF-8 characters from the line start.
 * ByteOfColumn and CountChars convert between columns and bytes, and PosOfOffset and OffsetOfPos
 * convert between positions and buffer offsets. The selection runs between anchor_ and caret_;
 * Select and MoveCaret clamp, scroll the caret into view, repaint and emit selectionChanged.
 * FindNext runs FindInLogText on one thread at a time, and a generation counter drops results from
 * a replaced find or replaced text.
 */
#include "app/log_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace vigilog::app {
namespace {

constexpr int kLeftMargin = 2;
const QColor kSelectionBackground(241, 193, 94);

// Every byte that is not a continuation byte starts a character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts characters, not bytes. Example: "Пр" is four bytes and gives 2.
std::int64_t CountChars(std::string_view s) {
  std::int64_t n = 0;
  for (char c : s) n += !IsContinuation(c);
  return n;
}

// Byte offset of character `col` in `s` (its length when `col` is past the end).
std::size_t ByteOfColumn(std::string_view s, std::int64_t col) {
  std::size_t i = 0;
  for (; i < s.size() && col > 0; ++i) {
    if (!IsContinuation(s[i])) {
      // Count a character when the next one starts.
      std::size_t j = i + 1;
      while (j < s.size() && IsContinuation(s[j])) ++j;
      // Trace for bytes D0 9F 78 ("П" then "x") and col 1: at i=0, j skips to 2, i becomes 1 and
      // col 0; the loop's ++i then returns 2, the byte of "x".
      i = j - 1;
      --col;
    }
  }
  return i;
}

// Control characters would draw as boxes or move the pen: show them as blanks.
QString Printable(std::string_view bytes) {
  // Each control character is replaced one for one, so the text keeps its column count.
  QString s = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  for (QChar& ch : s) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) ch = QLatin1Char(' ');
  }
  return s;
}

// Word characters for double-click selection: letters, digits and underscore.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
  QFont font(QStringLiteral("Consolas"));
  font.setPixelSize(13);
  font.setStyleHint(QFont::Monospace);
  // A fixed pitch lets one advance, char_width_, place every column.
  font.setFixedPitch(true);
  font.setKerning(false);
  setFont(font);
  const QFontMetrics fm(font);
  // Glyph advances may be fractional: columns are placed by the exact advance,
  // or a long line's selection would drift from its text.
  char_width_ = std::max(1.0, QFontMetricsF(font).horizontalAdvance(QLatin1Char('M')));
  // The minimum of 1 keeps the row arithmetic from dividing by zero.
  line_height_ = std::max(1, fm.height());
  ascent_ = fm.ascent();

  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(1);

  menu_ = new QMenu(this);
  copy_action_ = menu_->addAction(
      QIcon::fromTheme(QStringLiteral("edit-copy"), style()->standardIcon(QStyle::SP_FileIcon)),
      QStringLiteral("Копировать"));
  // The copy item stays hidden, and the context menu stays shut, until SetCopyItemVisible(true).
  copy_action_->setVisible(false);
  connect(copy_action_, &QAction::triggered, this, &LogView::CopySelection);
  UpdateScrollBars();
}

// The find thread captures this, so it must be joined before the view goes away.
LogView::~LogView() { StopFind(); }

void LogView::SetText(std::shared_ptr<const LogText> text) {
  StopFind();
  // Bumping the generation drops a result already posted for the old text.
  ++find_generation_;
  text_ = std::move(text);
  max_columns_ = 0;
  if (text_) {
    // The longest line sets the horizontal scroll range.
    max_columns_ = static_cast<std::int64_t>(text_->LongestLine());
  }
  anchor_ = caret_ = TextPos{};
  wanted_col_ = 0;
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  UpdateScrollBars();
  viewport()->update();
  emit selectionChanged();
}

void LogView::ExtendText(std::shared_ptr<const LogText> longer) {
  // A missing or shorter text cannot be extended, so it resets the view the way SetText does.
  if (!text_ || !longer || longer->LineCount() < text_->LineCount()) {
    SetText(std::move(longer));
    return;
  }
  QScrollBar* bar = verticalScrollBar();
  // This is read before the range grows, so a view that was following the tail keeps following it.
  const bool at_end = bar->value() >= bar->maximum();
  const std::size_t first_new = text_->LineCount() == 0 ? 0 : text_->LineCount() - 1;
  text_ = std::move(longer);
  // The last old line may have been an unfinished one that grew.
  max_columns_ = std::max<std::int64_t>(
      max_columns_, static_cast<std::int64_t>(text_->LongestLine(first_new)));
  UpdateScrollBars();
  if (at_end) bar->setValue(bar->maximum());
  viewport()->update();
}

void LogView::SetConsoleMode(bool console) {
  console_ = console;
  viewport()->update();
}

QColor LogView::ConsolePlainColour() const {
  return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

std::string_view LogView::LineAt(std::int64_t line) const {
  if (!text_ || line < 0 || line >= LineCount()) return {};
  return text_->Line(static_cast<std::size_t>(line));
}

std::int64_t LogView::ColumnsOf(std::int64_t line) const { return CountChars(LineAt(line)); }

std::int64_t LogView::FirstVisibleLine() const { return verticalScrollBar()->value(); }

// At least one row, so paging and centring still move on a tiny viewport.
int LogView::VisibleLineCount() const { return std::max(1, viewport()->height() / line_height_); }

QRect LogView::LineRect(std::int64_t line) const {
  const std::int64_t row = line - FirstVisibleLine();
  // Lines off screen get an empty rect, which callers take as "not shown".
  if (line < 0 || line >= LineCount() || row < 0 || row >= VisibleLineCount()) return {};
  return QRect(0, static_cast<int>(row) * line_height_, viewport()->width(), line_height_);
}

void LogView::PlaceLine(std::int64_t line, int row) {
  verticalScrollBar()->setValue(static_cast<int>(std::max<std::int64_t>(0, line - row)));
}

void LogView::UpdateScrollBars() {
  const int visible = VisibleLineCount();
  // The range lets the last line rest at the bottom. Example: 1000 lines with 40 visible gives a
  // range of 0 to 960. It is capped because QScrollBar takes an int.
  const std::int64_t vmax = std::max<std::int64_t>(0, LineCount() - visible);
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::int64_t>(vmax, INT32_MAX)));
  verticalScrollBar()->setPageStep(visible);
  const int visible_cols = std::max(1, static_cast<int>((viewport()->width() - kLeftMargin) / char_width_));
  // The extra column leaves room for the caret after the longest line's last character.
  const std::int64_t hmax = std::max<std::int64_t>(0, max_columns_ + 1 - visible_cols);
  horizontalScrollBar()->setRange(0, static_cast<int>(std::min<std::int64_t>(hmax, INT32_MAX)));
  horizontalScrollBar()->setPageStep(visible_cols);
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void LogView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QColor background = console_ ? QColor(Qt::black) : palette().color(QPalette::Base);
  const QColor uncoloured = console_ ? ConsolePlainColour() : QColor(Qt::black);
  p.fillRect(viewport()->rect(), background);

  const std::int64_t first = FirstVisibleLine();
  const std::int64_t hfirst = horizontalScrollBar()->value();
  // One more row and two more columns cover a partly shown last row and the fractional column
  // edge.
  const int rows = viewport()->height() / line_height_ + 1;
  const int cols = static_cast<int>(viewport()->width() / char_width_) + 2;
  const TextPos sel_begin = std::min(anchor_, caret_);
  const TextPos sel_end = std::max(anchor_, caret_);
  const bool has_selection = HasSelection();

  for (int row = 0; row < rows; ++row) {
    const std::int64_t line = first + row;
    if (line >= LineCount()) break;
    const int y = row * line_height_;
    const std::string_view whole = LineAt(line);
    const std::size_t from = ByteOfColumn(whole, hfirst);
    const std::string_view tail = whole.substr(from);
    const QString shown = Printable(tail.substr(0, ByteOfColumn(tail, cols)));

    LineLook look;
    // A look is applied only in console mode with a look function set; empty lines keep the
    // default look.
    if (console_ && look_ && !whole.empty()) look = look_(whole);
    QFont font = p.font();
    font.setBold(look.bold);
    font.setItalic(look.italic);
    p.setFont(font);
    p.setPen(look.colour.isValid() ? look.colour : uncoloured);
    p.drawText(kLeftMargin, y + ascent_, shown);

    // The selected part is filled, then the same text is drawn again in black, clipped to the
    // highlight, so it reads on the highlight in both colour modes.
    if (has_selection && line >= sel_begin.line && line <= sel_end.line) {
      const std::int64_t a = line == sel_begin.line ? sel_begin.col : 0;
      // A selection that goes on past the line end shows its line break as one cell.
      const std::int64_t b = line == sel_end.line ? sel_end.col : CountChars(whole) + 1;
      if (b > a) {
        // Clamping to -1..cols keeps the pixel values in int range when the selection starts left
        // of the view or runs far right.
        const int x0 = kLeftMargin + static_cast<int>(std::clamp<std::int64_t>(a - hfirst, -1, cols) * char_width_);
        const int x1 = kLeftMargin + static_cast<int>(std::clamp<std::int64_t>(b - hfirst, -1, cols) * char_width_);
        if (x1 > x0) {
          const QRect r(x0, y, x1 - x0, line_height_);
          p.save();
          p.setClipRect(r);
          p.fillRect(r, kSelectionBackground);
          p.setPen(Qt::black);
          p.drawText(kLeftMargin, y + ascent_, shown);
          p.restore();
        }
      }
    }
  }

  // The caret is drawn only while the view has focus.
  if (hasFocus() && caret_shown_ && caret_.line >= first && caret_.line < first + rows) {
    const int x = kLeftMargin + static_cast<int>((caret_.col - hfirst) * char_width_);
    const int y = static_cast<int>(caret_.line - first) * line_height_;
    // A caret scrolled off to the left is not drawn.
    if (x >= 0) p.fillRect(QRect(x, y, 1, line_height_), console_ ? QColor(Qt::white) : QColor(Qt::black));
  }
}

TextPos LogView::Clamp(TextPos pos) const {
  if (LineCount() == 0) return {};
  pos.line = std::clamp<std::int64_t>(pos.line, 0, LineCount() - 1);
  // The column may equal the line's length: the position after its last character.
  pos.col = std::clamp<std::int64_t>(pos.col, 0, ColumnsOf(pos.line));
  return pos;
}

TextPos LogView::PosAt(const QPoint& point) const {
  TextPos pos;
  // Points above the viewport give negative rows, so dragging above the top selects into lines
  // scrolled out of view. Example: y = -5 with 16-pixel lines gives row -1.
  const int row = point.y() < 0 ? -1 - (-point.y() / line_height_) : point.y() / line_height_;
  pos.line = FirstVisibleLine() + row;
  const int x = point.x() - kLeftMargin;
  // Adding 0.5 rounds to the nearest column edge, so clicking the right half of a character puts
  // the caret after it.
  pos.col = horizontalScrollBar()->value() + (x < 0 ? 0 : static_cast<std::int64_t>(x / char_width_ + 0.5));
  return Clamp(pos);
}

void LogView::Select(TextPos anchor, TextPos caret) {
  anchor_ = Clamp(anchor);
  caret_ = Clamp(caret);
  // wanted_col_ is the column that Up and Down try to return to.
  wanted_col_ = caret_.col;
  EnsureVisible(caret_);
  viewport()->update();
  emit selectionChanged();
}

void LogView::MoveCaret(TextPos pos, bool keep_anchor) {
  caret_ = Clamp(pos);
  if (!keep_anchor) anchor_ = caret_;
  EnsureVisible(caret_);
  viewport()->update();
  emit selectionChanged();
}

void LogView::EnsureVisible(TextPos pos) {
  const int visible = VisibleLineCount();
  const std::int64_t first = FirstVisibleLine();
  if (pos.line < first || pos.line >= first + visible) {
    // A far jump (a find) puts the line in the middle; a step keeps it at the edge.
    const bool far = pos.line < first - 1 || pos.line > first + visible;
    const std::int64_t target = far ? pos.line - visible / 2 : (pos.line < first ? pos.line : pos.line - visible + 1);
    verticalScrollBar()->setValue(static_cast<int>(std::max<std::int64_t>(0, target)));
  }
  // One column is held back, and a horizontal jump leaves a quarter of the view as margin.
  // Example: 80 visible columns leave a margin of 20.
  const int visible_cols = std::max(1, static_cast<int>((viewport()->width() - kLeftMargin) / char_width_) - 1);
  const std::int64_t hfirst = horizontalScrollBar()->value();
  if (pos.col < hfirst) {
    horizontalScrollBar()->setValue(static_cast<int>(std::max<std::int64_t>(0, pos.col - visible_cols / 4)));
  } else if (pos.col >= hfirst + visible_cols) {
    horizontalScrollBar()->setValue(static_cast<int>(pos.col - visible_cols + visible_cols / 4));
  }
}

QString LogView::SelectedText() const {
  if (!HasSelection() || !text_) return {};
  const TextPos a = std::min(anchor_, caret_);
  const TextPos b = std::max(anchor_, caret_);
  std::string out;
  // Lines are joined with CRLF, so a selection ending at column 0 ends with a line break.
  for (std::int64_t line = a.line; line <= b.line; ++line) {
    const std::string_view s = LineAt(line);
    const std::size_t from = line == a.line ? ByteOfColumn(s, a.col) : 0;
    const std::size_t to = line == b.line ? ByteOfColumn(s, b.col) : s.size();
    if (to > from) out.append(s.substr(from, to - from));
    if (line != b.line) out.append("\r\n");
  }
  return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

void LogView::CopySelection() {
  if (!HasSelection()) return;
  QApplication::clipboard()->setText(SelectedText());
}

void LogView::SetCopyItemVisible(bool visible) { copy_action_->setVisible(visible); }

void LogView::PrepareContextMenu() { copy_action_->setEnabled(HasSelection()); }

void LogView::contextMenuEvent(QContextMenuEvent* event) {
  PrepareContextMenu();
  // Without a visible copy item there is nothing to show, so the menu is not opened.
  if (!copy_action_->isVisible()) return;
  menu_->exec(event->globalPos());
}

void LogView::keyPressEvent(QKeyEvent* e) {
  // With no lines, every key goes to the base class.
  if (LineCount() == 0) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  const int page = VisibleLineCount();
  TextPos pos = caret_;
  bool select = false;
  // Up and Down aim for wanted_col_. Example: with wanted_col_ 30, a 10-character line puts the
  // caret at 10, and the next longer line puts it back at 30.
  auto vertical = [&](std::int64_t delta) {
    pos.line = std::clamp<std::int64_t>(pos.line + delta, 0, LineCount() - 1);
    pos.col = std::min(wanted_col_, ColumnsOf(pos.line));
  };
  // Ctrl+Insert copies as well.
  if (e->matches(QKeySequence::Copy) ||
      (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ControlModifier)) {
    CopySelection();
    return;
  }
  if (e->matches(QKeySequence::SelectAll)) {
    const std::int64_t last = LineCount() - 1;
    Select(TextPos{0, 0}, TextPos{last, ColumnsOf(last)});
    return;
  }
  bool horizontal = true;
  // The assignment runs only when the Move shortcut did not match, so select is true only for the
  // Select variants.
  if (e->matches(QKeySequence::MoveToNextChar) || (select = e->matches(QKeySequence::SelectNextChar))) {
    if (pos.col < ColumnsOf(pos.line)) {
      ++pos.col;
    } else if (pos.line + 1 < LineCount()) {
      pos = TextPos{pos.line + 1, 0};
    }
  } else if (e->matches(QKeySequence::MoveToPreviousChar) ||
             (select = e->matches(QKeySequence::SelectPreviousChar))) {
    if (pos.col > 0) {
      --pos.col;
    } else if (pos.line > 0) {
      pos = TextPos{pos.line - 1, ColumnsOf(pos.line - 1)};
    }
  } else if (e->matches(QKeySequence::MoveToNextLine) || (select = e->matches(QKeySequence::SelectNextLine))) {
    vertical(1), horizontal = false;
  } else if (e->matches(QKeySequence::MoveToPreviousLine) ||
             (select = e->matches(QKeySequence::SelectPreviousLine))) {
    vertical(-1), horizontal = false;
  } else if (e->matches(QKeySequence::MoveToNextPage) || (select = e->matches(QKeySequence::SelectNextPage))) {
    // Page keys scroll by a page and move the caret by the same amount, so it keeps its row on
    // screen.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
    vertical(page), horizontal = false;
  } else if (e->matches(QKeySequence::MoveToPreviousPage) ||
             (select = e->matches(QKeySequence::SelectPreviousPage))) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() - page);
    vertical(-page), horizontal = false;
  } else if (e->matches(QKeySequence::MoveToStartOfLine) || (select = e->matches(QKeySequence::SelectStartOfLine))) {
    pos.col = 0;
  } else if (e->matches(QKeySequence::MoveToEndOfLine) || (select = e->matches(QKeySequence::SelectEndOfLine))) {
    pos.col = ColumnsOf(pos.line);
  } else if (e->matches(QKeySequence::MoveToStartOfDocument) ||
             (select = e->matches(QKeySequence::SelectStartOfDocument))) {
    pos = TextPos{0, 0};
  } else if (e->matches(QKeySequence::MoveToEndOfDocument) ||
             (select = e->matches(QKeySequence::SelectEndOfDocument))) {
    pos = TextPos{LineCount() - 1, ColumnsOf(LineCount() - 1)};
  } else {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  MoveCaret(pos, select);
  // Sideways moves reset the wanted column; vertical moves keep it.
  if (horizontal) wanted_col_ = caret_.col;
}

void LogView::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  if (e->button() != Qt::LeftButton) return;
  // Shift-click keeps the anchor, so it extends the selection.
  MoveCaret(PosAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
  wanted_col_ = caret_.col;
  dragging_ = true;
}

void LogView::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  const QPoint pt = e->position().toPoint();
  // Dragging past an edge scrolls the text under the pointer.
  if (pt.y() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
  if (pt.y() > viewport()->height()) verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
  MoveCaret(PosAt(pt), true);
  wanted_col_ = caret_.col;
}

void LogView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) dragging_ = false;
}

void LogView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || LineCount() == 0) return;
  const TextPos at = PosAt(e->position().toPoint());
  const std::string_view sv = LineAt(at.line);
  const QString line = QString::fromUtf8(sv.data(), static_cast<qsizetype>(sv.size()));
  // Columns are code points; a QString index counts UTF-16 units.
  const QList<uint> cps = line.toUcs4();
  const auto is_word = [&](std::int64_t i) {
    // Code points above 0xFFFF are tested as 0, so they never count as word characters.
    return i >= 0 && i < cps.size() && IsWordChar(QChar(static_cast<char16_t>(cps[i] > 0xFFFF ? 0 : cps[i])));
  };
  std::int64_t a = at.col, b = at.col;
  // A click just after a word's last character selects that word. Example: in "abc def", a click
  // at column 3 steps back to 2 and then selects columns 0 to 3.
  if (!is_word(a) && is_word(a - 1)) --a, --b;
  if (!is_word(a)) return;
  while (is_word(a - 1)) --a;
  while (is_word(b)) ++b;
  Select(TextPos{at.line, a}, TextPos{at.line, b});
  // Clearing dragging_ stops a following mouse move from replacing the word selection.
  dragging_ = false;
}

void LogView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  // A repaint shows or hides the caret, which is drawn only with focus.
  viewport()->update();
}

void LogView::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  viewport()->update();
}

// The scroll bars count lines and columns, not pixels: repaint instead of moving pixels.
void LogView::scrollContentsBy(int, int) { viewport()->update(); }

TextPos LogView::PosOfOffset(std::uint64_t offset) const {
  if (!text_ || LineCount() == 0) return {};
  const auto line = static_cast<std::int64_t>(text_->LineOfOffset(offset));
  const std::string_view s = LineAt(line);
  const std::uint64_t start = text_->LineStart(static_cast<std::size_t>(line));
  // An offset before the line start maps to column 0; one inside the line break maps to the line
  // end.
  const std::uint64_t within =
      offset < start ? 0 : std::min<std::uint64_t>(offset - start, s.size());
  return TextPos{line, CountChars(s.substr(0, within))};
}

std::uint64_t LogView::OffsetOfPos(TextPos pos) const {
  if (!text_ || LineCount() == 0) return 0;
  pos = Clamp(pos);
  return text_->LineStart(static_cast<std::size_t>(pos.line)) +
         ByteOfColumn(LineAt(pos.line), pos.col);
}

void LogView::StopFind() {
  // Setting the stop flag makes FindInLogText return at its next block check, so the join does not
  // wait for a full search.
  find_stop_ = true;
  if (find_thread_.joinable()) find_thread_.join();
  find_done_ = true;
}

void LogView::FindNext(const QString& needle, const LogSearchOptions& options) {
  StopFind();
  // The generation is bumped even when the search returns at once, so an older posted result is
  // dropped.
  const std::uint64_t generation = ++find_generation_;
  if (!text_ || needle.isEmpty()) {
    emit findFinished(false);
    return;
  }
  const std::uint64_t from =
      OffsetOfPos(options.forward ? std::max(anchor_, caret_) : std::min(anchor_, caret_));
  find_stop_ = false;
  find_done_ = false;
  // The thread holds its own reference to the text, so the text stays alive if SetText replaces
  // it. The needle is passed as UTF-8.
  find_thread_ = std::thread([this, text = text_, needle = needle.toStdString(), options, from, generation] {
    const auto match = FindInLogText(*text, needle, options, from, find_stop_);
    find_done_ = true;
    // A stopped find posts nothing.
    if (find_stop_) return;
    // The view joins this thread before it dies, so posting to it is safe.
    QMetaObject::invokeMethod(
        this,
        [this, generation, match] {
          OnFindResult(generation, match.has_value(), match ? match->begin : 0, match ? match->end : 0);
        },
        Qt::QueuedConnection);
  });
}

void LogView::OnFindResult(std::uint64_t generation, bool found, std::uint64_t begin, std::uint64_t end) {
  // Results from a replaced find, or from text that has since changed, are ignored.
  if (generation != find_generation_) return;
  if (found) Select(PosOfOffset(begin), PosOfOffset(end));
  emit findFinished(found);
}

}  // namespace vigilog::app
