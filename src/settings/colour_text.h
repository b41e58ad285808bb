// Colours in colour-identifier form, as options.ini keeps them: "clPurple",
// "$00BBGGRR", a decimal integer, or a system-colour name such as "clBtnFace".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/colour.h"

namespace vigilog {

// The identifier of one of the twenty named colours, else "$" and eight
// upper-case hexadecimal digits of 0x00BBGGRR ("$0080FF40").
std::string ColourToText(Colour colour);

// Identifier (any letter case), decimal integer or "$"/"0x" hexadecimal.
// System colours (identifiers or their 0xFF0000nn values) become the usual
// Windows 10 default colour of that element. nullopt when the text is none
// of these (the caller then keeps its default).
std::optional<Colour> ColourFromText(std::string_view text);

}  // namespace vigilog
