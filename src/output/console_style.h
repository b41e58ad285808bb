// The console colouring of the log view: one style per line, from the line
// text alone.
#pragma once

#include <string_view>

#include "settings/colour.h"

namespace vigilog {

enum class ConsoleStyle {
  kNone,     // an empty line
  kComment,  // first non-space character ";" or "#"
  kHash,     // first character "#"
  kStar,
  kEquals,
  kBang,
  kDashSession,  // first character "-", or "session id" / "session_id" anywhere
  kTilde,
  kDollar,
  kAt,
  kPlain,
};

ConsoleStyle ConsoleLineStyle(std::string_view line);

struct ConsoleLook {
  Colour text =
      kDefaultColour;  // kDefaultColour: the system's button-face colour
  bool bold = false;
  bool italic = false;
};
// Every style draws on black.
ConsoleLook ConsoleStyleLook(ConsoleStyle style);

}  // namespace vigilog
