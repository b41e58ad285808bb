// libFuzzer target: the console line style. It may look only at the first
// character, the first non-blank character and the session markers, so the
// style of a line is checked against that rule written out independently, and
// a text appended to a line changes nothing unless it brings a session marker.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "output/console_style.h"

namespace {

using vigilog::ConsoleStyle;
using vigilog::fuzz::Require;

bool HasSessionMarker(std::string_view s) {
  return s.find("session id") != std::string_view::npos || s.find("session_id") != std::string_view::npos;
}

ConsoleStyle Expected(std::string_view line) {
  if (line.empty()) return ConsoleStyle::kNone;
  if (HasSessionMarker(line)) return ConsoleStyle::kDashSession;
  switch (line[0]) {
    case '*': return ConsoleStyle::kStar;
    case '=': return ConsoleStyle::kEquals;
    case '!': return ConsoleStyle::kBang;
    case '#': return ConsoleStyle::kHash;
    case '-': return ConsoleStyle::kDashSession;
    case '~': return ConsoleStyle::kTilde;
    case '$': return ConsoleStyle::kDollar;
    case '@': return ConsoleStyle::kAt;
    default: break;
  }
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;  // blanks only, not tabs
  if (i < line.size() && (line[i] == ';' || line[i] == '#')) return ConsoleStyle::kComment;
  return ConsoleStyle::kPlain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte says where the input splits into a line and an appended text.
  const std::size_t cut = size == 0 ? 0 : 1 + data[0] % size;
  const std::string_view line = bytes.substr(size == 0 ? 0 : 1, cut > 0 ? cut - 1 : 0);
  const std::string_view tail = bytes.substr(cut);

  const ConsoleStyle style = vigilog::ConsoleLineStyle(line);
  Require(style == Expected(line), "style follows the first characters and the session markers");
  Require((style == ConsoleStyle::kNone) == line.empty(), "only an empty line has no style");

  const std::string longer = std::string(line) + std::string(tail);
  if (!line.empty() && !HasSessionMarker(longer) && line.find_first_not_of(' ') != std::string_view::npos) {
    Require(vigilog::ConsoleLineStyle(longer) == style, "appended text keeps the style");
  }

  const vigilog::ConsoleLook look = vigilog::ConsoleStyleLook(style);
  if (style == ConsoleStyle::kNone || style == ConsoleStyle::kPlain) {
    Require(look.text == vigilog::kDefaultColour && !look.bold && !look.italic, "plain lines keep the default look");
  } else {
    Require(look.text != vigilog::kDefaultColour, "a styled line has a colour of its own");
  }
  return 0;
}
