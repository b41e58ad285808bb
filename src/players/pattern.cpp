// PCRE2 behind LinePattern. Byte mode (no UTF): the grammar's patterns are ASCII,
// "\s" and "\d" stay ASCII, and any byte sequence is a safe subject.
#include "players/pattern.h"

#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

namespace vigilog {
namespace {

constexpr int kMaxGroups = 16;

// Match data belongs to one thread; one block per thread serves every pattern.
pcre2_match_data* ThreadMatchData() {
  struct Holder {
    pcre2_match_data* data = pcre2_match_data_create(kMaxGroups, nullptr);
    ~Holder() { pcre2_match_data_free(data); }
  };
  thread_local Holder holder;
  return holder.data;
}

}  // namespace

LinePattern::LinePattern(const char* regex) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(regex), PCRE2_ZERO_TERMINATED, 0,
                                   &error, &offset, nullptr);
  if (code == nullptr) {
    std::fprintf(stderr, "bad pattern %s at %zu\n", regex, static_cast<std::size_t>(offset));
    std::abort();
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter on failure
  code_ = code;
}

LinePattern::~LinePattern() { pcre2_code_free(static_cast<pcre2_code*>(code_)); }

std::optional<std::string_view> LinePattern::Find(std::string_view subject, int group) const {
  pcre2_match_data* md = ThreadMatchData();
  // A view of an empty string may carry a null pointer, which PCRE2 refuses.
  static const char kEmpty[] = "";
  const char* data = subject.data() ? subject.data() : kEmpty;
  int rc = pcre2_match(static_cast<pcre2_code*>(code_), reinterpret_cast<PCRE2_SPTR>(data),
                       subject.size(), 0, 0, md, nullptr);
  if (rc < 0) return std::nullopt;
  if (group >= rc) return std::string_view();
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
  if (ov[2 * group] == PCRE2_UNSET) return std::string_view();
  return std::string_view(data + ov[2 * group], ov[2 * group + 1] - ov[2 * group]);
}

}  // namespace vigilog
