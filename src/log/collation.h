// A sorted set of texts in the user's locale collation (tertiary strength,
// so letter case matters), kept sorted by binary-search insertion.
#pragma once

#include <string_view>
#include <vector>

#include "platform/locale_text.h"

namespace vigilog {

// The texts of `first_seen` in collation order; of texts that compare equal
// only the first one stays. The same result as inserting them one by one into
// a sorted list (binary search, no duplicates), in n log n instead of n^2 for
// a log with many distinct texts.
std::vector<std::string_view> CollatedUnique(
    const Collator& collator, std::vector<std::string_view> first_seen);

}  // namespace vigilog
