// The chat view's rows: each chat line split into the speaker part and the
// message part.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/line_views.h"
#include "settings/colour.h"

namespace vigilog {

inline constexpr std::string_view kChatEmpty = "Чат пуст";
// Text colour of the speaker column.
inline constexpr Colour kChatSpeakerColour = Rgb(128, 0, 0);

struct ChatRow {
  std::string speaker;  // «Raven :»
  std::string message;  // « всем привет», its leading blank kept
  bool operator==(const ChatRow&) const = default;
};

// The speaker part is the text from two characters after "Чат" up to the
// colon of the first " : "; a line where that is empty gives no row.
std::optional<ChatRow> SplitChatLine(std::string_view line);

// The rows of BuildChatGrid in the order of ChatLines; empty when no line
// gives a row (the grid then shows the single cell "Чат пуст").
std::vector<ChatRow> BuildChatRows(
    const LineViews& chat_lines);

}  // namespace vigilog
