// The read-only player-data boxes of the shots and dossier pages: both show a
// dossier's identity text the same way.
#pragma once

#include <string>
#include <vector>

class QTextEdit;

namespace vigilog::app {

// Shows the lines, one a line, scrolled to the top left.
void ShowIdentityLines(QTextEdit* box, const std::vector<std::string>& lines);

}  // namespace vigilog::app
