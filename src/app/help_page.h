// Page "Веб-справка": the help shipped with the program in a browser view with
// "В начало", "Назад" and "Вперед". Links that leave the help open in the
// user's own browser.
#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace vigilog::app {

class HelpPage : public QWidget {
  Q_OBJECT
 public:
  explicit HelpPage(QWidget* parent = nullptr);

  // First visit of the page: the view is sent home when it shows nothing yet.
  void ShowHomeIfEmpty();
  void GoHome();

  QTextBrowser* view() const { return view_; }
  QToolButton* home_button() const { return home_; }
  QToolButton* back_button() const { return back_; }
  QToolButton* forward_button() const { return forward_; }

 signals:
  // A link asked for a web page outside the help; the main window hands it to
  // the desktop's browser.
  void externalLinkRequested(const QUrl& url);

 private:
  void FollowLink(const QUrl& url);

  QTextBrowser* view_;
  QToolButton* home_;
  QToolButton* back_;
  QToolButton* forward_;
};

// Whether a link stays inside the help shipped with the program.
bool IsHelpLink(const QUrl& url);

}  // namespace vigilog::app
