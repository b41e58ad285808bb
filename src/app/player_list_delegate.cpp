/*
 * Draws the player-list entries itself. Each row's background, text colour, boldness and focus
 * frame come from ListEntryMarks, fed with the entry, its row, the list's first entry, the
 * selection state, the suspect mark counts and the highlight switches of the options. Text wider
 * than the row is cut with an ellipsis and shown whole in a tooltip. MakeOwnerDrawnList puts the
 * delegate on a list. RefillListKeepingPlace replaces the entries while keeping, by their text,
 * the selected entry and the top visible one.
 */
#include "app/player_list_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include "app/qt_text.h"

namespace vigilog::app {

// state_ is held by reference, so the AppState must outlive the delegate.
PlayerListDelegate::PlayerListDelegate(const AppState& state, QObject* parent)
    : QStyledItemDelegate(parent), state_(state) {}

ListEntryLook PlayerListDelegate::LookOf(const QModelIndex& index, bool selected) const {
  const std::string entry = index.data().toString().toStdString();
  const std::string first = index.model()->index(0, 0).data().toString().toStdString();
  ListMarkSwitches switches{state_.options.hlhit, state_.options.hlhim, state_.options.maxhim};
  // The counts are asked on every paint and every text check, with the state's generation and the
  // log's suspect marks.
  const SuspectMarkCounts& counts = state_.mark_counts.Counts(state_.generation, state_.log.suspect_marks);
  return ListEntryMarks(entry, index.row(), first, selected, counts, switches);
}

void PlayerListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  const ListEntryLook look = LookOf(index, selected);
  // kDefaultColour means no mark, so the palette's Base and Text colours are used.
  const QColor background = look.background != kDefaultColour
                                ? ToQColor(look.background)
                                : option.palette.color(QPalette::Base);
  const QColor text = look.text != kDefaultColour ? ToQColor(look.text) : option.palette.color(QPalette::Text);
  painter->save();
  painter->fillRect(option.rect, background);
  QFont font = option.font;
  font.setBold(look.bold);
  painter->setFont(font);
  painter->setPen(text);
  painter->drawText(option.rect.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    ShownText(option, index));
  if (look.focus_rect) {
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel at the right and bottom so that the dotted frame stays
    // inside the row.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

QString PlayerListDelegate::ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QFont font = option.font;
  // Uses the same bold choice as paint, so the width measured for the ellipsis matches the text
  // drawn.
  font.setBold(LookOf(index, option.state & QStyle::State_Selected).bold);
  const QFontMetrics metrics(font);
  const QString entry = index.data().toString();
  // The room left after the indent; text that fits is kept whole, longer text is cut on the right.
  const int room = option.rect.width() - kTextIndent;
  return metrics.horizontalAdvance(entry) <= room ? entry : metrics.elidedText(entry, Qt::ElideRight, room);
}

bool PlayerListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid()) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const QString entry = index.data().toString();
  // The tooltip is shown only for a cut entry, and an earlier tooltip is hidden otherwise.
  // Returning true keeps the base tooltip from showing.
  if (ShownText(option, index) != entry) {
    QToolTip::showText(event->globalPos(), entry, view, option.rect);
  } else {
    QToolTip::hideText();
  }
  return true;
}

QSize PlayerListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QFontMetrics fm(option.font);
  // Width is the text plus the indent on both sides, measured with the plain font; every row gets
  // the fixed kItemHeight.
  return QSize(fm.horizontalAdvance(index.data().toString()) + 2 * kTextIndent, kItemHeight);
}

void MakeOwnerDrawnList(QListWidget* list, const AppState& state) {
  list->setItemDelegate(new PlayerListDelegate(state, list));
  // Allowed because sizeHint gives every row the same height.
  list->setUniformItemSizes(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setMouseTracking(true);
}

void RefillListKeepingPlace(QListWidget* list, const std::vector<std::string_view>& entries) {
  const QList<QListWidgetItem*> chosen = list->selectedItems();
  const QString selected = chosen.isEmpty() ? QString() : chosen.first()->text();
  const bool has_selection = !chosen.isEmpty();
  // The item at viewport point (2,2) is the top visible entry, remembered by its text.
  const QListWidgetItem* top = list->itemAt(QPoint(2, 2));
  const QString top_text = top ? top->text() : QString();
  // Signals are blocked so that clearing and refilling emits no selection changes.
  const QSignalBlocker block(list);
  list->clear();
  int row = -1;
  int top_row = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const QString entry = Qs(entries[i]);
    // If an entry appears twice, the later row wins, for both the selection and the top entry.
    if (has_selection && entry == selected) row = static_cast<int>(i);
    if (entry == top_text) top_row = static_cast<int>(i);
    list->addItem(entry);
  }
  // If the selected entry is gone, row is -1, so there is no current row and the selection is
  // cleared.
  list->setCurrentRow(row);
  if (row < 0) list->clearSelection();
  if (top_row >= 0) list->scrollToItem(list->item(top_row), QAbstractItemView::PositionAtTop);
  // Asks a repaint of the rows, whose marks are worked out at paint time.
  list->viewport()->update();
}

}  // namespace vigilog::app
