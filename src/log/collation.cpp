/*
 * Sorts the texts by the collator and then keeps the first text of each run of equal ones.
 */
#include "log/collation.h"

#include <algorithm>

namespace vigilog {

std::vector<std::string_view> CollatedUnique(
    const Collator& collator, std::vector<std::string_view> first_seen) {
  // A stable sort keeps equal texts in first-seen order, so the one kept below is the one seen
  // first.
  std::stable_sort(first_seen.begin(), first_seen.end(),
                   [&](std::string_view a, std::string_view b) {
                     return collator.Compare(a, b) < 0;
                   });
  std::vector<std::string_view> out;
  out.reserve(first_seen.size());
  for (std::string_view s : first_seen) {
    // After the sort, equal texts sit next to each other, so comparing with the last kept text is
    // enough.
    if (out.empty() || collator.Compare(out.back(), s) != 0) out.push_back(s);
  }
  return out;
}

}  // namespace vigilog
