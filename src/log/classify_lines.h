// The per-line part of the loading pass: classifies a range of whole lines
// of a decoded text into a LineBatch (line index, the five line stores,
// nicks first seen, identities), and appends batches in file order. The full
// pass runs it on chunks of a fresh text; a pass that follows a growing log
// can run it on the lines appended since and append the batch the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "log/log_text.h"
#include "log/name_set.h"

namespace vigilog {

// What one range of lines gives, in file order. Views point into the text.
struct LineBatch {
  std::vector<std::uint64_t> line_starts;  // every line the batch classified
  LineIndex lines;  // the sparse index of the batches appended to this one
  std::uint64_t max_line_length = 0;
  std::vector<std::string_view> kill, session, chat, ban, special;
  std::vector<std::string_view> names;  // distinct, first seen first
  std::vector<std::pair<std::string_view, std::string_view>>
      identities;                 // killer, hash (when collected)
  int kill_format = 0;            // of the last kill line; 0: none
  std::optional<int> game_build;  // of the last build line
};

// Classifies lines in order. One classifier per thread; it remembers the
// nicks it has already reported, so a later batch it fills lists only
// nicks that are new to this classifier: give it ranges in file order.
class LineClassifier {
 public:
  // `collect_identities`: gather (killer, hash) of kill lines (a signed log).
  explicit LineClassifier(bool collect_identities)
      : identities_(collect_identities) {}

  // Classifies the lines of [begin, end) of the text at `base`: `begin` is a
  // line start, `end` a line start or the text's end. Offsets are the
  // text's, so that the index holds them as they are.
  void Classify(const char* base, std::uint64_t begin, std::uint64_t end,
                LineBatch& out);

 private:
  void Handle(std::string_view line, const void* hits, LineBatch& out);
  void AddName(std::string_view name, LineBatch& out);

  bool identities_;
  detail::SeenNames seen_;
};

// Appends `from` (the lines that follow those of `into`) to `into`: its
// line starts go into `into.lines`, its stores after those of `into`; nicks
// go through `seen` so that `into.names` keeps each text once. `from` is
// left empty.
void AppendBatch(LineBatch& into, LineBatch& from, detail::SeenNames& seen);

}  // namespace vigilog
