// A JSON string written straight into an output text, byte for byte as
// nlohmann::json's dump (no ASCII escapes, invalid UTF-8 replaced) writes it,
// for lists too long to build as a JSON document first.
#pragma once

#include <string>
#include <string_view>

namespace vigilog::cli {

// Appends `text` as a quoted JSON string.
void AppendJsonString(std::string_view text, std::string& out);

}  // namespace vigilog::cli
