#include "log/pattern.h"

#include <pcre2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/thread_slot.h"

namespace vigilog {
namespace {

// "\s" outside a class becomes a class of its own; inside a class its members.
std::string ExpandBlankClass(std::string_view perl) {
  std::string out;
  bool in_class = false;
  for (std::size_t i = 0; i < perl.size(); ++i) {
    const char c = perl[i];
    if (c == '\\' && i + 1 < perl.size()) {
      const char n = perl[++i];
      if (n == 's') {
        out += in_class ? "\\t\\n\\f\\r " : "[\\t\\n\\f\\r ]";
      } else {
        out += c;
        out += n;
      }
      continue;
    }
    if (c == '[' && !in_class) {
      in_class = true;
      out += c;
      // A "]" right after "[" or "[^" is a member, not the end.
      if (i + 1 < perl.size() && perl[i + 1] == '^') out += perl[++i];
      if (i + 1 < perl.size() && perl[i + 1] == ']') out += perl[++i];
      continue;
    }
    if (c == ']' && in_class) in_class = false;
    out += c;
  }
  return out;
}

// One match-data block per thread, big enough for every pattern of the grammar.
constexpr int kPairs = 16;

pcre2_match_data* MatchData() {
  static ThreadSlot slot(
      [](void* data) { pcre2_match_data_free(static_cast<pcre2_match_data*>(data)); });
  auto* data = static_cast<pcre2_match_data*>(slot.Get());
  if (data == nullptr) {
    data = pcre2_match_data_create(kPairs, nullptr);
    slot.Set(data);
  }
  return data;
}

}  // namespace

Pattern::Pattern(std::string_view perl) {
  const std::string expanded = ExpandBlankClass(perl);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expanded.data()),
                    expanded.size(), 0, &error, &offset, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR text[256];
    pcre2_get_error_message(error, text, sizeof text);
    std::fprintf(stderr, "bad pattern %s: %s\n", expanded.c_str(),
                 reinterpret_cast<const char*>(text));
    std::abort();
  }
  // Without JIT (an unsupported CPU) the interpreter gives the same results.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  code_ = code;
}

Pattern::~Pattern() { pcre2_code_free(static_cast<pcre2_code*>(code_)); }

bool Pattern::Run(std::string_view subject, std::size_t* ovector,
                  int pairs) const {
  auto* code = static_cast<pcre2_code*>(code_);
  pcre2_match_data* md = MatchData();
  // string_view::data() of an empty view may be null; PCRE2 wants a pointer.
  const auto* s =
      reinterpret_cast<PCRE2_SPTR>(subject.data() ? subject.data() : "");
  int rc = pcre2_match(code, s, subject.size(), 0, 0, md, nullptr);
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    // A very long line can outgrow the JIT stack; the interpreter keeps its
    // frames on the heap and gives the same answer.
    rc = pcre2_match(code, s, subject.size(), 0, PCRE2_NO_JIT, md, nullptr);
  }
  // No match, and the match limits that guard against pathological lines,
  // both count as "the pattern does not match".
  if (rc <= 0) return false;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
  const int n = pairs < rc ? pairs : rc;
  for (int i = 0; i < 2 * n; ++i) ovector[i] = ov[i];
  for (int i = 2 * n; i < 2 * pairs; ++i) ovector[i] = PCRE2_UNSET;
  return true;
}

std::string_view Pattern::Group(std::string_view subject, int group) const {
  std::size_t ov[2 * kPairs];
  if (group < 0 || group >= kPairs || !Run(subject, ov, group + 1)) return {};
  const std::size_t b = ov[2 * group], e = ov[2 * group + 1];
  if (b == PCRE2_UNSET || e < b) return {};
  return subject.substr(b, e - b);
}

bool Pattern::Matches(std::string_view subject) const {
  std::size_t ov[2];
  return Run(subject, ov, 1);
}

}  // namespace vigilog
