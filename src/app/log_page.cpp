#include "app/log_page.h"

#include <QAction>
#include <QMessageBox>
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

void LogPage::OnFindFinished(bool found) {
  find_dialog_->SetBusy(false);
  if (found) return;
  emit findFailed(last_needle_);
  QMessageBox::information(find_dialog_->isVisible() ? static_cast<QWidget*>(find_dialog_) : this,
                           QStringLiteral("Поиск"),
                           QStringLiteral("Не удалось найти '%1'").arg(last_needle_));
}

}  // namespace vigilog::app
