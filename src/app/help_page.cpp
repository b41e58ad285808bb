// The help page and its navigation buttons.
#include "app/help_page.h"

#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_info.h"

// The help pages live in a resource of the static app library, which the
// linker keeps only when something names it.
static void InitHelpResource() { Q_INIT_RESOURCE(help); }

namespace vigilog::app {

namespace {

QToolButton* MakeButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint,
                        const char* name) {
  auto* button = new QToolButton(parent);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setObjectName(name);
  return button;
}

}  // namespace

bool IsHelpLink(const QUrl& url) {
  return url.isRelative() || url.scheme() == "qrc" || url.scheme().isEmpty();
}

HelpPage::HelpPage(QWidget* parent) : QWidget(parent) {
  InitHelpResource();
  auto* bar = new QToolBar(this);
  bar->setIconSize(QSize(16, 16));
  home_ = MakeButton(this, QStyle::SP_DirHomeIcon, "В начало", "HomeButton");
  back_ = MakeButton(this, QStyle::SP_ArrowBack, "Назад", "BackButton");
  forward_ = MakeButton(this, QStyle::SP_ArrowForward, "Вперед", "ForwardButton");
  bar->addWidget(home_);
  bar->addSeparator();
  bar->addWidget(back_);
  bar->addWidget(forward_);
  bar->addSeparator();

  view_ = new QTextBrowser(this);
  view_->setObjectName("HelpView");
  // Every link goes through FollowLink, which decides between the view and the
  // user's browser.
  view_->setOpenLinks(false);
  view_->setOpenExternalLinks(false);

  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(view_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
  connect(view_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
  connect(home_, &QToolButton::clicked, this, &HelpPage::GoHome);
  connect(back_, &QToolButton::clicked, view_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, view_, &QTextBrowser::forward);
  connect(view_, &QTextBrowser::anchorClicked, this, &HelpPage::FollowLink);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(view_, 1);
}

void HelpPage::ShowHomeIfEmpty() {
  if (view_->source().isEmpty()) GoHome();
}

void HelpPage::GoHome() { view_->setSource(QUrl(kHelpHomeUrl)); }

void HelpPage::FollowLink(const QUrl& url) {
  if (IsHelpLink(url)) {
    // An anchor inside the page, or another page of the help.
    view_->setSource(view_->source().resolved(url));
  } else if (url.scheme() == "http" || url.scheme() == "https") {
    // Only web addresses reach the desktop's browser: nothing in a page can
    // make the shell run a local file.
    emit externalLinkRequested(url);
  }
}

}  // namespace vigilog::app
