// SuspectMarks counted per nick for the drawing of the player lists: one
// memo for both lists, brought up to date as marks are added, and given the
// counts the scan's own thread made while the scan runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "log/mark_list.h"
#include "players/list_marks.h"

namespace vigilog::app {

class SuspectMarkCache {
 public:
  // The counts of `marks` (the store of load `generation`): rebuilt when a
  // new load or a refresh emptied them, else brought up to date with the
  // marks added since. While the scan runs its marks are not in the store
  // yet: the counts it sent (Take) stand for them.
  const SuspectMarkCounts& Counts(std::uint64_t generation, const MarkList& marks);
  // The counts of the first `marks` marks the scan of load `generation` has
  // found, counted on its thread in the order of the list; the store gets
  // these marks, in the same order, when the scan ends.
  void Take(std::uint64_t generation, SuspectMarkCounts counts, std::size_t marks);
  // A scan that did not end well gives the store none of its marks: the
  // counts it sent go too, so that the lists show what the store holds.
  void Forget() {
    generation_ = ~std::uint64_t{0};
    ahead_ = false;
  }

 private:
  SuspectMarkCounts counts_;
  std::uint64_t generation_ = ~std::uint64_t{0};
  std::size_t seen_ = 0;
  bool ahead_ = false;  // counts_ covers marks the store does not hold yet
};

}  // namespace vigilog::app
