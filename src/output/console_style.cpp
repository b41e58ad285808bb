// ConsoleLineStyle in its three steps, each overriding the one before.
#include "output/console_style.h"

namespace vigilog {

// Three steps in order, each overriding the one before: a first non-space ';' or '#' gives
// kComment, then one of eight marker characters at position 0 gives its own style, then "session
// id" or "session_id" anywhere gives kDashSession. Example: "#x" passes step one as kComment and
// becomes kHash; " #x" stays kComment because its first byte is a space.
ConsoleStyle ConsoleLineStyle(std::string_view line) {
  if (line.empty()) return ConsoleStyle::kNone;
  ConsoleStyle style = ConsoleStyle::kPlain;
  // npos for a line of spaces only; such a line stays kPlain unless a later step changes it.
  std::size_t first = line.find_first_not_of(' ');  // tabs are not skipped
  if (first != std::string_view::npos &&
      (line[first] == ';' || line[first] == '#')) {
    style = ConsoleStyle::kComment;
  }
  switch (line[0]) {
    case '*':
      style = ConsoleStyle::kStar;
      break;
    case '=':
      style = ConsoleStyle::kEquals;
      break;
    case '!':
      style = ConsoleStyle::kBang;
      break;
    case '#':
      style = ConsoleStyle::kHash;
      break;
    case '-':
      style = ConsoleStyle::kDashSession;
      break;
    case '~':
      style = ConsoleStyle::kTilde;
      break;
    case '$':
      style = ConsoleStyle::kDollar;
      break;
    case '@':
      style = ConsoleStyle::kAt;
      break;
    default:
      break;
  }
  // Checked last, so it wins over any marker: a line starting with '*' that contains "session_id"
  // draws green, not grey.
  if (line.find("session id") != std::string_view::npos ||
      line.find("session_id") != std::string_view::npos) {
    style = ConsoleStyle::kDashSession;
  }
  return style;
}

// Only kComment is italic, and only kDollar and kAt are bold; kNone and kPlain fall through to the
// default look, with the default colour and neither bold nor italic.
ConsoleLook ConsoleStyleLook(ConsoleStyle style) {
  switch (style) {
    case ConsoleStyle::kComment:
      return {Rgb(94, 183, 182), false, true};
    case ConsoleStyle::kHash:
      return {Rgb(94, 183, 182), false, false};
    case ConsoleStyle::kStar:
      return {Rgb(128, 128, 128), false, false};
    case ConsoleStyle::kEquals:
      return {Rgb(223, 224, 154), false, false};
    case ConsoleStyle::kBang:
      return {Rgb(219, 0, 0), false, false};
    case ConsoleStyle::kDashSession:
      return {Rgb(63, 209, 64), false, false};
    case ConsoleStyle::kTilde:
      return {Rgb(242, 242, 110), false, false};
    case ConsoleStyle::kDollar:
      return {Rgb(255, 0, 255), true, false};
    case ConsoleStyle::kAt:
      return {Rgb(86, 100, 182), true, false};
    case ConsoleStyle::kNone:
    case ConsoleStyle::kPlain:
      break;
  }
  return {};
}

}  // namespace vigilog
