// The HitImpulse list's normal form and field rules.
#include "settings/hims.h"

#include <algorithm>

namespace vigilog {
namespace {

// One left-to-right pass that does not rescan what it has produced (as a
// replace-all over the original text does).
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find(from, pos)) != std::string_view::npos;) {
    out.append(text.substr(pos, hit - pos)).append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

int CountChars(std::string_view utf8) {
  return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string NormaliseHims(std::string_view text) {
  if (text.empty()) return {};
  std::string s(text);
  if (s.back() != ';') s.push_back(';');
  s = ReplaceAll(s, " ;", ";");
  s = ReplaceAll(s, ";;", "; ");
  s = ReplaceAll(s, "  ", " ");
  return s;
}

HimsKeyResult FilterHimsKey(char32_t key) {
  if (key == 8 || key == ' ' || key == ';' || (key >= '0' && key <= '9')) {
    return {HimsKeyAction::kInsert, static_cast<char>(key)};
  }
  if (key == ',' || key == '.') return {HimsKeyAction::kInsert, '.'};
  if (key == ':') return {HimsKeyAction::kInsert, ';'};
  return {HimsKeyAction::kDrop};
}

std::string ApplyHimsEditRule(std::string_view text, int* caret) {
  std::string out = ReplaceAll(text, " ;", ";");
  if (caret) *caret = std::clamp(*caret, 0, CountChars(out));
  return out;
}

}  // namespace vigilog
