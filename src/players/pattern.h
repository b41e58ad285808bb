// A compiled Perl-style regular expression (PCRE2 with JIT), shared by every
// thread; the readers of stored lines apply the grammar's patterns through it.
#pragma once

#include <optional>
#include <string_view>

namespace vigilog {

class LinePattern {
 public:
  // Compiles once; a pattern that does not compile is a programming error and
  // aborts at start-up rather than matching nothing later.
  explicit LinePattern(const char* regex);
  ~LinePattern();
  LinePattern(const LinePattern&) = delete;
  LinePattern& operator=(const LinePattern&) = delete;

  // Group `group` of the leftmost match (0: the whole match); nullopt when the
  // pattern does not match; an empty view when the group took no part.
  std::optional<std::string_view> Find(std::string_view subject, int group) const;
  // Group `group` of the leftmost match, or the empty text.
  std::string_view Group(std::string_view subject, int group) const {
    return Find(subject, group).value_or(std::string_view());
  }

 private:
  void* code_;  // pcre2_code_8
};

}  // namespace vigilog
