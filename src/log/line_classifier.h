// The classification of decoded lines shared by the loading pass and the
// follower: one worker walks a range of the text, indexes its lines and
// gathers the kill, session, chat, ban and special lines, the names, the
// last KillFormat and build line. Internal to log/.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "log/line_views.h"
#include "log/name_set.h"

namespace vigilog::detail {

struct TokenHits;

// What one worker gathers from its range of lines, in file order.
// Each worker writes its own on every line: on a cache line of its own, so
// that the two workers do not pass lines back and forth between processors.
struct alignas(64) Partial {
  std::vector<std::uint32_t> line_ends;    // as in LogTextStorage, with
  std::vector<std::uint64_t> line_wraps;   // lines counted from the range's first
  LineViews kill, session, chat, ban, special;
  std::vector<std::string_view>
      names;  // distinct (byte for byte), first seen first
  std::vector<std::pair<std::string_view, std::string_view>>
      identities;                 // killer, hash
  int kill_format = 0;            // of the last kill line; 0: none
  std::optional<int> game_build;  // of the last build line
  bool stopped = false;
};

class alignas(64) LineClassifier {
 public:
  // `base` is the start of the text the line starts count from.
  LineClassifier(const char* base, bool signed_log, Partial& out)
      : base_(base), signed_(signed_log), out_(out) {}

  // Classifies the lines of [begin, end); `progress` (may be empty) gets the
  // share done of this range.
  void Run(const char* begin, const char* end,
           const std::function<void(double)>& progress,
           const std::atomic<bool>* stop);

 private:
  void AddName(std::string_view name);
  [[gnu::noinline]] void AddNew(std::string_view name);
  void Handle(std::string_view line, const TokenHits& hits);

  const char* base_;
  bool signed_;
  Partial& out_;
  SeenNames seen_;
};

}  // namespace vigilog::detail
