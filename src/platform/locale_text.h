// The platform's own text services for the user's locale: collation of names
// (ICU on Linux, the system's CompareStringEx on Windows) and the letter test
// of whole-value matching.
#pragma once

#include <string>
#include <string_view>

namespace vigilog {

class Collator {
 public:
  // `locale` is a locale name ("ru_RU" or "ru-RU"); empty means the user's
  // locale. Tertiary strength: letter case and accents count.
  explicit Collator(const std::string& locale = {});
  ~Collator();
  Collator(const Collator&) = delete;
  Collator& operator=(const Collator&) = delete;
  // <0, 0 or >0 as a sorts before, equal to or after b (texts are UTF-8).
  int Compare(std::string_view a, std::string_view b) const;

 private:
  void* collator_;  // UCollator on Linux, the locale's name on Windows
};

// Whether the code point is a letter or a digit of any script.
bool IsLetterOrDigit(char32_t code_point);

}  // namespace vigilog
