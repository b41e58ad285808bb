/*
 * Builds the pages' copy context menus and read-only data boxes. AddCopyMenu opens its menu on a
 * right click only when its single item is visible after an optional prepare callback has run.
 * PrepareDataBoxMenu serves as such a callback, setting the item through ApplyMenuState from the
 * box's content and selection.
 */
#include "app/copy_menu.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QTextEdit>

#include "app/qt_text.h"

namespace vigilog::app {

QIcon CopyIcon(const QWidget* widget) {
  // Themes without an "edit-copy" icon fall back to the style's file icon.
  return QIcon::fromTheme(QStringLiteral("edit-copy"), widget->style()->standardIcon(QStyle::SP_FileIcon));
}

void ApplyMenuState(QAction* action, const MenuItemState& state) {
  action->setVisible(state.visible);
  action->setEnabled(state.enabled);
  // An empty caption keeps the action's current text.
  if (!state.caption.empty()) action->setText(Qs(state.caption));
}

std::pair<QMenu*, QAction*> AddCopyMenu(QWidget* page, QAbstractScrollArea* view, const QString& caption,
                                        std::function<void()> prepare) {
  auto* menu = new QMenu(page);
  QAction* action = menu->addAction(CopyIcon(page), caption);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(view, &QWidget::customContextMenuRequested, page,
                   [menu, action, view, prepare = std::move(prepare)](const QPoint& pos) {
                     if (prepare) prepare();
                     // Prepare runs first, so it can hide the item; a hidden item opens no menu at
                     // all. The position is mapped from the viewport, in whose coordinates a
                     // scroll area reports it.
                     if (action->isVisible()) menu->exec(view->viewport()->mapToGlobal(pos));
                   });
  return {menu, action};
}

QTextEdit* NewDataBox(QWidget* parent, const QString& object_name) {
  auto* box = new QTextEdit(parent);
  box->setObjectName(object_name);
  box->setReadOnly(true);
  box->setLineWrapMode(QTextEdit::NoWrap);
  box->setAcceptRichText(false);
  return box;
}

void PrepareDataBoxMenu(QAction* copy, const QTextEdit* box) {
  ApplyMenuState(copy, TextMenuState(!box->document()->isEmpty(), box->textCursor().hasSelection()));
}

}  // namespace vigilog::app
