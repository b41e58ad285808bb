// ListNameDrawItem for the two player lists and the match list: each entry is
// drawn as the core's entry-mark rule says (blocked entries, the header entry,
// the scan's marks and their selected-state colours, the focus rectangle).
#pragma once

#include <QStyledItemDelegate>

#include <cstdint>

#include "app/app_state.h"
#include "players/list_marks.h"

class QListWidget;

namespace vigilog::app {

class PlayerListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kItemHeight = 15;
  static constexpr int kTextIndent = 2;  // left of the text

  PlayerListDelegate(const AppState& state, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // An entry wider than the list shows as much as fits followed by "…"; its
  // tooltip holds the whole entry.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
  // The text painted for an entry in `option`'s rectangle (elided or whole).
  QString ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

  // The look of one entry, as painted (for tests and the screenshots).
  ListEntryLook LookOf(const QModelIndex& index, bool selected) const;

 private:
  const AppState& state_;
};

// Sets up an owner-drawn list with the fixed item height and the delegate.
void MakeOwnerDrawnList(QListWidget* list, const AppState& state);

// Fills `list` with `entries` anew (a followed log's players changed): the
// selected entry and the first entry in sight stay, by their texts. No
// selection signal is sent.
void RefillListKeepingPlace(QListWidget* list, const std::vector<std::string_view>& entries);

}  // namespace vigilog::app
