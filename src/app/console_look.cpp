/*
 * Maps a console line's style to the log view's look, leaving the colour unset when the style uses
 * the default colour.
 */
#include "app/console_look.h"

#include "app/qt_text.h"
#include "output/console_style.h"

namespace vigilog::app {

LineLook ConsoleLineLook(std::string_view line) {
  const ConsoleLook look = ConsoleStyleLook(ConsoleLineStyle(line));
  LineLook out;
  if (look.text != kDefaultColour) out.colour = ToQColor(look.text);
  out.bold = look.bold;
  out.italic = look.italic;
  return out;
}

}  // namespace vigilog::app
