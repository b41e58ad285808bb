// Find in the decoded log buffer for the log view's find dialog: one linear,
// cancellable pass in blocks, forwards or backwards, with match case and
// whole-word options. Runs off the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "log/parsed_log.h"

namespace vigilog::app {

struct LogSearchOptions {
  bool match_case = false;
  bool whole_word = false;
  bool forward = true;
};

struct LogMatch {
  std::uint64_t begin = 0;  // byte offsets into LogText::utf8
  std::uint64_t end = 0;
};

// Searching down, the first match that begins at or after `from`; searching
// up, the last match that ends at or before `from`. A match never spans a
// line end. nullopt when there is none, the needle is empty or `stop` was set.
std::optional<LogMatch> FindInLogText(const LogText& text, std::string_view needle_utf8,
                                      const LogSearchOptions& options, std::uint64_t from,
                                      const std::atomic<bool>& stop);

}  // namespace vigilog::app
