// The HitImpulse list ("hims"): its normal form, which the consumers' search
// for " v;", ";v;" or a leading "v;" relies on, and the field's input rules.
#pragma once

#include <string>
#include <string_view>

namespace vigilog {

// After every load and save: append ";" when the text does not end in one,
// then replace " ;" by ";", ";;" by "; " and "  " by " ", each in one
// left-to-right pass that does not rescan its own output. An empty list
// stays empty (nothing to mark; a lone ";" would only be noise).
std::string NormaliseHims(std::string_view text);

enum class HimsKeyAction { kInsert, kDrop };
struct HimsKeyResult {
  HimsKeyAction action;
  char ch = 0;
};
// Key filter of the field: Backspace (8), space, "0".."9" and ";" pass;
// "," and "." become "."; ":" becomes ";"; anything else is dropped.
HimsKeyResult FilterHimsKey(char32_t key);

// On every change of the field's text: every " ;" becomes ";" at once, and
// the caret (counted in characters) stays where it was, within the new text.
std::string ApplyHimsEditRule(std::string_view text, int* caret);

}  // namespace vigilog
