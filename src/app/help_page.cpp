// The help page and its navigation buttons.
#include "app/help_page.h"

#include <QPainter>
#include <QPixmap>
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

// The styles offer no "home" picture of their own (their home icon is a
// folder), so the page draws a small house.
QIcon HomeIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 70, 130), 1.2));
  painter.setBrush(QColor(120, 160, 220));
  painter.drawPolygon(
      QPolygonF({QPointF(1.5, 8), QPointF(8, 1.5), QPointF(14.5, 8)}));
  painter.drawRect(QRectF(3.5, 8, 9, 6.5));
  painter.setBrush(QColor(40, 70, 130));
  painter.drawRect(QRectF(7, 10.5, 2.5, 4));
  return QIcon(pixmap);
}

QToolButton* MakeButton(QWidget* parent, const QIcon& icon, const QString& hint,
                        const char* name) {
  auto* button = new QToolButton(parent);
  button->setIcon(icon);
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
  home_ = MakeButton(this, HomeIcon(), "В начало", "HomeButton");
  back_ = MakeButton(this, style()->standardIcon(QStyle::SP_ArrowBack), "Назад",
                     "BackButton");
  forward_ = MakeButton(this, style()->standardIcon(QStyle::SP_ArrowForward),
                        "Вперед", "ForwardButton");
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
  connect(view_, &QTextBrowser::backwardAvailable, back_,
          &QToolButton::setEnabled);
  connect(view_, &QTextBrowser::forwardAvailable, forward_,
          &QToolButton::setEnabled);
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
