/*
 * Joins the UTF-8 lines with newlines into the box's plain text, then resets both scroll bars.
 */
#include "app/identity_box.h"

#include <QScrollBar>
#include <QStringList>
#include <QTextEdit>

namespace vigilog::app {

void ShowIdentityLines(QTextEdit* box, const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) {
    text << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  }
  box->setPlainText(text.join(QLatin1Char('\n')));
  box->verticalScrollBar()->setValue(0);
  box->horizontalScrollBar()->setValue(0);
}

}  // namespace vigilog::app
