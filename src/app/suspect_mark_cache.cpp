// The per-nick mark counts of the player lists, kept up to date.
#include "app/suspect_mark_cache.h"

#include <utility>

namespace vigilog::app {

const SuspectMarkCounts& SuspectMarkCache::Counts(std::uint64_t generation, const MarkList& marks) {
  if (ahead_ && generation_ == generation) {
    // The scan's counts, until the store holds (at least) their marks.
    if (marks.size() < seen_) return counts_;
    ahead_ = false;
  }
  if (generation_ != generation || marks.size() < seen_) {
    counts_ = SuspectMarkCounts(marks);
    generation_ = generation;
    seen_ = marks.size();
    ahead_ = false;
  }
  for (; seen_ < marks.size(); ++seen_) counts_.Add(marks[seen_]);
  return counts_;
}

void SuspectMarkCache::Take(std::uint64_t generation, SuspectMarkCounts counts, std::size_t marks) {
  counts_ = std::move(counts);
  generation_ = generation;
  seen_ = marks;
  ahead_ = true;
}

}  // namespace vigilog::app
