#include "app/log_page.h"

#include <QAction>
#include <QMessageBox>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/console_look.h"
#include "app/find_dialog.h"
#include "app/log_view.h"

namespace vigilog::app {

LogPage::LogPage(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  tool_bar_ = new QToolBar(this);
  tool_bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  console_action_ = tool_bar_->addAction(QStringLiteral("Цвета как в консоли"));
  console_action_->setCheckable(true);
  console_action_->setEnabled(false);
  find_action_ = tool_bar_->addAction(QStringLiteral("Поиск"));
  find_action_->setToolTip(QStringLiteral("Ctrl+F"));
  find_action_->setEnabled(false);

  view_ = new LogView(this);
  view_->SetLineLookFunction(&ConsoleLineLook);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tool_bar_);
  layout->addWidget(view_, 1);

  find_dialog_ = new FindDialog(this);
  connect(find_dialog_, &FindDialog::findNext, this,
          [this](const QString& text, const LogSearchOptions& options) {
            last_needle_ = text;
            find_dialog_->SetBusy(true);
            view_->FindNext(text, options);
          });
  connect(view_, &LogView::findFinished, this, &LogPage::OnFindFinished);
  connect(console_action_, &QAction::toggled, this, &LogPage::SetConsoleMode);
  connect(find_action_, &QAction::triggered, this, &LogPage::Find);
  SetConsoleMode(state_.options.asconsole);
}

void LogPage::SetConsoleMode(bool console) {
  if (console_action_->isChecked() != console) console_action_->setChecked(console);
  state_.options.asconsole = console;
  view_->SetConsoleMode(console);
}

bool LogPage::ConsoleMode() const { return console_action_->isChecked(); }

void LogPage::OnLogCleared() {
  // Emptying the view drops a find still running in the earlier text: its
  // answer never comes, so the dialog stops waiting for it here.
  view_->SetText(nullptr);
  find_dialog_->SetBusy(false);
  reload_pending_ = true;
}

void LogPage::OnLogLoaded() {
  // The refresh reads the log again but leaves the view as the open filled it.
  if (reload_pending_ || !view_->HasText()) view_->SetText(state_.log.buffer);
  reload_pending_ = false;
  console_action_->setEnabled(true);
  find_action_->setEnabled(true);
  view_->SetCopyItemVisible(true);
}

void LogPage::OnLogGrew() {
  if (reload_pending_ || !view_->HasText()) {
    view_->SetText(state_.log.buffer);
    reload_pending_ = false;
    return;
  }
  view_->ExtendText(state_.log.buffer);
}

void LogPage::Find() {
  if (!view_->HasText() || !isVisible()) return;
  if (view_->HasSelection()) {
    // The dialog's field holds one line: a selection over several gives its first.
    find_dialog_->SetSearchText(view_->SelectedText().section(QStringLiteral("\r\n"), 0, 0));
  }
  find_dialog_->show();
  find_dialog_->raise();
  find_dialog_->activateWindow();
}

void LogPage::KeepFoundLineClear() {
  if (!find_dialog_->isVisible()) return;
  QWidget* viewport = view_->viewport();
  const std::int64_t line = view_->caret().line;
  const QRect band = view_->LineRect(line);
  if (band.isEmpty()) return;
  const QRect found(viewport->mapToGlobal(band.topLeft()), band.size());
  const QRect dialog = find_dialog_->frameGeometry();
  if (!dialog.intersects(found)) return;
  // The dialog goes just below or just above the line, whichever is the
  // shorter way and fits on the screen.
  const int gap = view_->line_height();
  const QScreen* screen = find_dialog_->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect();
  const int below = found.bottom() + 1 + gap;
  const int above = found.top() - gap - dialog.height();
  const bool below_fits = room.isNull() || below + dialog.height() - 1 <= room.bottom();
  const bool above_fits = room.isNull() || above >= room.top();
  if (below_fits || above_fits) {
    const bool go_below =
        below_fits && (!above_fits || below - dialog.top() <= dialog.top() - above);
    find_dialog_->move(dialog.left(), go_below ? below : above);
    return;
  }
  // No room beside the line: the line goes into the larger part of the view
  // that the dialog leaves free.
  const QRect view_area(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
  const int free_above = dialog.top() - view_area.top();
  const int free_below = view_area.bottom() - dialog.bottom();
  const int height = view_->line_height();
  if (std::max(free_above, free_below) < height) return;
  const int row = free_above >= free_below
                      ? (free_above / height - 1) / 2
                      : (dialog.bottom() + 1 - view_area.top()) / height +
                            (free_below / height) / 2;
  view_->PlaceLine(line, row);
}

void LogPage::OnFindFinished(bool found) {
  find_dialog_->SetBusy(false);
  if (found) {
    KeepFoundLineClear();
    return;
  }
  emit findFailed(last_needle_);
  QMessageBox::information(find_dialog_->isVisible() ? static_cast<QWidget*>(find_dialog_) : this,
                           QStringLiteral("Поиск"),
                           QStringLiteral("Не удалось найти '%1'").arg(last_needle_));
}

}  // namespace vigilog::app
