// Numbers of logs and tables: "." or "," as the decimal point, whatever the
// process locale says.
#pragma once

#include <optional>
#include <string_view>

namespace vigilog {

// Reads the whole text (blanks at both ends allowed) as a decimal number with
// an optional sign, an optional "." or "," decimal point and an optional
// exponent. Anything else (empty text, two points, letters) gives nullopt.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace vigilog
