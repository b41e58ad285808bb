// Weapon-table editor grid: the store's editing rules turned into Qt events.
#include "app/table_editor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>

#include "app/qt_text.h"
#include "tables/table_editing.h"

namespace vigilog::app {

namespace {

// The in-place editor: every typed character goes through the store's key
// filter; Enter moves the cursor instead of being typed.
class CellEdit : public QLineEdit {
 public:
  CellEdit(TableEditor* grid, QWidget* parent)
      : QLineEdit(parent), grid_(grid) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QString typed = event->text();
    const bool enter =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter &&
        (typed.size() != 1 || (event->modifiers() & Qt::ControlModifier))) {
      QLineEdit::keyPressEvent(event);  // arrows, Delete, Ctrl shortcuts
      return;
    }
    const CellKeyResult result =
        FilterTableCellKey(enter ? U'\r' : typed.at(0).unicode());
    switch (result.action) {
      case CellKeyAction::kDrop:
        event->accept();
        return;
      case CellKeyAction::kMoveNext:
        event->accept();
        grid_->MoveOnEnter(this);
        return;
      case CellKeyAction::kInsert:
        if (QChar(result.ch) == typed.at(0)) {
          QLineEdit::keyPressEvent(event);
        } else {
          QKeyEvent replaced(event->type(), event->key(), event->modifiers(),
                             QString(QChar(result.ch)));
          QLineEdit::keyPressEvent(&replaced);
        }
        return;
    }
  }

 private:
  TableEditor* grid_;
};

// The title row: a title such as "HitPower (бронебойный патрон)" breaks at its
// spaces, so a column is as wide as its widest word or value rather than its
// whole title, and the nine columns fit beside the weapon names.
class TitleHeader : public QHeaderView {
 public:
  explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
  }

 protected:
  QSize sectionSizeFromContents(int logical_index) const override {
    const QSize single_line = QHeaderView::sectionSizeFromContents(logical_index);
    const QString title = model() ? model()->headerData(logical_index, orientation()).toString() : QString();
    if (title.isEmpty()) return single_line;
    QFont bold = font();  // a header may paint its titles bold
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest_word = 0;
    for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      widest_word = std::max(widest_word, metrics.horizontalAdvance(word));
    }
    const int frame = single_line.width() - metrics.horizontalAdvance(title);
    const int width = std::max(widest_word + std::max(frame, 0), minimumSectionSize());
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, widest_word, 1000),
                                               Qt::AlignCenter | Qt::TextWordWrap, title);
    const int height = single_line.height() - metrics.height() + wrapped.height();
    return QSize(width, std::max(height, single_line.height()));
  }
};

class CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(TableEditor* grid)
      : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* editor = new CellEdit(grid_, parent);
    editor->setFrame(false);
    connect(editor, &QLineEdit::textEdited, grid_, &TableEditor::edited);
    return editor;
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    // Enter belongs to the editor's own rule, not to the delegate's "commit".
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  TableEditor* grid_;
};

}  // namespace

TableEditor::TableEditor(Edition edition, QWidget* parent)
    : QTableWidget(RowsShown(edition), kWeaponTableColumns - 1, parent),
      edition_(edition) {
  setHorizontalHeader(new TitleHeader(this));
  setItemDelegate(new CellDelegate(this));
  setEditTriggers(
      QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
      QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setWordWrap(false);
  // Row 0 (titles) and column 0 (weapon names) are the fixed header cells, so
  // they stay in view and cannot be edited.
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  verticalHeader()->setHighlightSections(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

  for (int r = 1; r <= rowCount(); ++r) {
    for (int c = 1; c < kWeaponTableColumns; ++c) {
      auto* item = new QTableWidgetItem;
      const Colour bg = TableCellBackground(GridCell{r, c});
      if (bg != kDefaultColour)
        item->setBackground(ToQColor(bg));
      // Black text whatever the desktop's theme: the cell colours are fixed.
      item->setForeground(Qt::black);
      setItem(r - 1, c - 1, item);
    }
  }
}

void TableEditor::Load(const WeaponTable& table) {
  table_ = table;
  const QSignalBlocker block(this);
  QStringList titles;
  for (int c = 1; c < kWeaponTableColumns; ++c) titles << Qs(table.cells[0][c]);
  setHorizontalHeaderLabels(titles);
  QStringList names;
  for (int r = 1; r <= rowCount(); ++r) {
    names << Qs(table.cells[r][0]);
    for (int c = 1; c < kWeaponTableColumns; ++c)
      item(r - 1, c - 1)->setText(Qs(table.cells[r][c]));
  }
  setVerticalHeaderLabels(names);
}

WeaponTable TableEditor::Table() const {
  WeaponTable table = table_;
  for (int r = 1; r <= rowCount(); ++r) {
    for (int c = 1; c < kWeaponTableColumns; ++c) {
      table.cells[r][c] = item(r - 1, c - 1)->text().toStdString();
    }
  }
  return table;
}

QString TableEditor::CellText(int row, int column) const {
  if (row == 0)
    return column == 0 ? QString() : horizontalHeaderItem(column - 1)->text();
  if (column == 0) return verticalHeaderItem(row - 1)->text();
  return item(row - 1, column - 1)->text();
}

void TableEditor::FitColumns() {
  resizeColumnsToContents();
  for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, columnWidth(c) + 4);
  // The weapon-name column is the vertical header: fit it the same way.
  verticalHeader()->setFixedWidth(verticalHeader()->sizeHint().width() + 4);
}

void TableEditor::MoveOnEnter(QWidget* editor) {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  if (editor) {
    // Keep what was typed, then leave the cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  const GridCell next = NextCellOnEnter(
      GridCell{current.row() + 1, current.column() + 1}, rowCount());
  setCurrentCell(next.row - 1, next.col - 1);
}

void TableEditor::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      state() != QAbstractItemView::EditingState) {
    MoveOnEnter();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

}  // namespace vigilog::app
