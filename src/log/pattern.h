// A Perl-style pattern compiled once (PCRE2 with JIT) and shared by every
// thread; each thread matches with match data of its own.
#pragma once

#include <string_view>

namespace vigilog {

class Pattern {
 public:
  // `perl` is written as the log grammar writes it. "\s" means blank, tab,
  // line feed, carriage return or form feed (not vertical tab, which PCRE2
  // would add). Bytes, not code points: no UTF mode, so any input is safe.
  // A malformed pattern is a programming error and aborts.
  explicit Pattern(std::string_view perl);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // Group `group` (0: the whole match) of the leftmost match, as a view into
  // `subject`; an empty view when there is no match or the group took no part.
  std::string_view Group(std::string_view subject, int group) const;
  bool Matches(std::string_view subject) const;

 private:
  // Offsets of the match, or false. `ovector` holds at least 2*(group+1)
  // entries.
  bool Run(std::string_view subject, std::size_t* ovector, int pairs) const;
  void* code_;  // pcre2_code_8
};

}  // namespace vigilog
