// A LogText of hand-written lines, laid out as the loading pass lays out a
// decoded log: one UTF-8 buffer of the lines joined by CR LF, with the start
// of every line.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <ranges>
#include <string_view>

#include "log/parsed_log.h"

namespace vigilog::testing {

// `lines` is any range of strings. With `eol_after_last` the last line ends
// with CR LF too, as in a log whose last line is complete.
template <std::ranges::input_range Lines>
  requires std::convertible_to<std::ranges::range_reference_t<Lines>, std::string_view>
std::shared_ptr<LogText> LogTextFromLines(Lines&& lines, bool eol_after_last = true) {
  auto storage = std::make_shared<LogTextStorage>();
  for (std::string_view line : lines) {
    if (!storage->line_ends.empty()) storage->utf8 += "\r\n";
    storage->utf8 += line;
    storage->line_ends.push_back(static_cast<std::uint32_t>(storage->utf8.size()));
  }
  if (eol_after_last && !storage->line_ends.empty()) storage->utf8 += "\r\n";
  return std::make_shared<LogText>(LogText::Of(std::move(storage)));
}

}  // namespace vigilog::testing
