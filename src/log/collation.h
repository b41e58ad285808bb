// A sorted set of texts in the user's locale collation (ICU, tertiary
// strength, so letter case matters), kept sorted by binary-search insertion.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vigilog {

class Collator {
 public:
  // `locale` is an ICU locale name ("ru_RU"); empty means the user's locale.
  explicit Collator(const std::string& locale = {});
  ~Collator();
  Collator(const Collator&) = delete;
  Collator& operator=(const Collator&) = delete;
  // <0, 0 or >0 as a sorts before, equal to or after b (texts are UTF-8).
  int Compare(std::string_view a, std::string_view b) const;

 private:
  void* collator_;  // UCollator
};

// The texts of `first_seen` in collation order; of texts that compare equal
// only the first one stays. The same result as inserting them one by one into
// a sorted list (binary search, no duplicates), in n log n instead of n^2 for
// a log with many distinct texts.
std::vector<std::string_view> CollatedUnique(
    const Collator& collator, std::vector<std::string_view> first_seen);

}  // namespace vigilog
