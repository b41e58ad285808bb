// The read-only view of the whole decoded log: draws only the lines in sight
// straight from the shared LogText buffer, so a 1 GiB log shows at once.
// Caret, mouse and keyboard selection, plain and console colour modes, copy
// with CR LF, and a find that runs off the user-interface thread.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "app/log_search.h"
#include "log/parsed_log.h"

class QMenu;
class QAction;

namespace vigilog::app {

// How one line is drawn in console mode; the whole line in one colour and style.
struct LineLook {
  QColor colour;  // invalid: the uncoloured-text colour of the mode
  bool bold = false;
  bool italic = false;
};

// A place in the text: line index and column in characters (code points).
struct TextPos {
  std::int64_t line = 0;
  std::int64_t col = 0;
  friend bool operator==(const TextPos&, const TextPos&) = default;
  friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

class LogView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  using LineLookFunction = std::function<LineLook(std::string_view line)>;

  explicit LogView(QWidget* parent = nullptr);
  ~LogView() override;

  // Shows `text` (nullptr empties the view); caret and selection go to the start.
  void SetText(std::shared_ptr<const LogText> text);
  // Shows `longer`, the same text with lines appended (a followed log): the
  // caret, the selection and the place stay, and a view that showed the last
  // line scrolls on to the new last line. A find under way goes on in the
  // text it started in.
  void ExtendText(std::shared_ptr<const LogText> longer);
  const std::shared_ptr<const LogText>& text() const { return text_; }
  bool HasText() const { return text_ && text_->LineCount() > 0; }

  // Plain mode: black on the window colour. Console mode: `look` per line on black.
  void SetConsoleMode(bool console);
  bool console_mode() const { return console_; }
  void SetLineLookFunction(LineLookFunction look) { look_ = std::move(look); }
  // The colour of uncoloured lines in console mode (the button-face colour).
  QColor ConsolePlainColour() const;

  bool HasSelection() const { return anchor_ != caret_; }
  TextPos caret() const { return caret_; }
  TextPos anchor() const { return anchor_; }
  void Select(TextPos anchor, TextPos caret);
  // The selected text, lines joined by CR LF.
  QString SelectedText() const;
  // Puts the selected text on the clipboard (nothing without a selection).
  void CopySelection();

  // The "Копировать" item of the context menu: hidden until the first open.
  void SetCopyItemVisible(bool visible);
  QMenu* context_menu() const { return menu_; }
  QAction* copy_action() const { return copy_action_; }
  // Makes the context menu ready to show (the item enabled with a selection).
  void PrepareContextMenu();

  // Starts a find from the end of the selection (start of it searching up).
  // Emits findFinished when it ends; a find already running is dropped.
  void FindNext(const QString& needle, const LogSearchOptions& options);
  bool FindRunning() const { return find_thread_.joinable() && !find_done_; }

  std::int64_t FirstVisibleLine() const;
  int VisibleLineCount() const;
  // The band of `line` in the viewport's coordinates; empty when the line
  // is not in sight.
  QRect LineRect(std::int64_t line) const;
  // Scrolls so that `line` is the `row`-th line in sight (0: the top one).
  void PlaceLine(std::int64_t line, int row);
  int line_height() const { return line_height_; }
  int char_width() const { return static_cast<int>(char_width_ + 0.5); }
  double exact_char_width() const { return char_width_; }

 signals:
  void selectionChanged();
  void findFinished(bool found);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  std::int64_t LineCount() const { return text_ ? static_cast<std::int64_t>(text_->LineCount()) : 0; }
  std::string_view LineAt(std::int64_t line) const;
  std::int64_t ColumnsOf(std::int64_t line) const;
  TextPos PosAt(const QPoint& point) const;
  TextPos Clamp(TextPos pos) const;
  void MoveCaret(TextPos pos, bool keep_anchor);
  void EnsureVisible(TextPos pos);
  void UpdateScrollBars();
  void StopFind();
  void OnFindResult(std::uint64_t generation, bool found, std::uint64_t begin, std::uint64_t end);
  TextPos PosOfOffset(std::uint64_t offset) const;
  std::uint64_t OffsetOfPos(TextPos pos) const;

  std::shared_ptr<const LogText> text_;
  std::int64_t max_columns_ = 0;  // an upper bound: the longest line in bytes
  bool console_ = false;
  LineLookFunction look_;
  TextPos anchor_;
  TextPos caret_;
  std::int64_t wanted_col_ = 0;  // column kept over up and down moves
  bool dragging_ = false;
  bool caret_shown_ = true;
  double char_width_ = 8;
  int line_height_ = 15;
  int ascent_ = 12;
  QMenu* menu_ = nullptr;
  QAction* copy_action_ = nullptr;

  std::thread find_thread_;
  std::atomic<bool> find_stop_{false};
  std::atomic<bool> find_done_{true};
  std::uint64_t find_generation_ = 0;
};

}  // namespace vigilog::app
