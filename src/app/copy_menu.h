// The copy items of the pages' context menus, and the read-only player-data
// box they copy from.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <utility>

#include "output/copy_texts.h"

class QAbstractScrollArea;
class QAction;
class QMenu;
class QTextEdit;
class QWidget;

namespace vigilog::app {

// The theme's copy icon, or the style's file icon.
QIcon CopyIcon(const QWidget* widget);

// Shows, enables and captions `action` as the menu rule says.
void ApplyMenuState(QAction* action, const MenuItemState& state);

// A context menu of `page` with one item `caption`, opened by a right click on
// `view` when the item is visible after `prepare` (if any) has run.
std::pair<QMenu*, QAction*> AddCopyMenu(QWidget* page, QAbstractScrollArea* view, const QString& caption,
                                        std::function<void()> prepare = {});

// The read-only, unwrapped plain-text box of a player's data.
QTextEdit* NewDataBox(QWidget* parent, const QString& object_name);
// The copy item of such a box, as the text-menu rule says.
void PrepareDataBoxMenu(QAction* copy, const QTextEdit* box);

}  // namespace vigilog::app
