/*
 * Finds a literal needle in the log's UTF-8 text with PCRE2. The needle is escaped, wrapped in
 * word lookarounds for whole-word search, compiled with or without case folding, and matched one
 * block at a time. FindForward walks blocks from `from` towards the end and returns the first
 * match that stays within one line. FindBackward walks blocks from `from` towards the start and
 * returns the latest fitting match in the first block that has one. A block reads a little past
 * its end so a match that crosses the edge is still seen, and the stop flag is checked once per
 * block.
 */
#include "app/log_search.h"

#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <string>

namespace vigilog::app {
namespace {

// Blocks keep the stop flag responsive on a 1 GiB buffer; the overlap lets a
// match that straddles two blocks be found in the earlier one.
constexpr std::uint64_t kBlock = 8u << 20;

struct CodeDeleter {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

// Every ASCII byte that is not a letter or digit gets a backslash so PCRE2 reads it literally;
// bytes 0x80 and up, which are parts of multibyte characters, pass unchanged. Example: "a.b"
// becomes "a\.b". Reserving twice the size covers the case where every byte is escaped.
std::string EscapeLiteral(std::string_view needle) {
  std::string out;
  out.reserve(needle.size() * 2);
  for (char ch : needle) {
    const auto u = static_cast<unsigned char>(ch);
    const bool alnum = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (u < 0x80 && !alnum) out.push_back('\\');
    out.push_back(ch);
  }
  return out;
}

class Searcher {
 public:
  Searcher(const LogText& text, std::string_view needle, const LogSearchOptions& options)
      : text_(text), overlap_(needle.size() * 4 + 16) {
    std::string pattern = EscapeLiteral(needle);
    // With UCP a Cyrillic letter counts as a word character and folds case.
    if (options.whole_word) pattern = "(?<!\\w)(?:" + pattern + ")(?!\\w)";
    std::uint32_t flags = PCRE2_UTF | PCRE2_UCP;
    if (!options.match_case) flags |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                              &error, &error_offset, nullptr));
    // A pattern that fails to compile leaves match_ null, so ok() is false and FindInLogText
    // returns nullopt.
    if (!code_) return;
    // The JIT result is not checked; if JIT is unavailable, pcre2_match falls back to the
    // interpreter.
    pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);
    match_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
  }

  bool ok() const { return code_ && match_; }
  std::uint64_t overlap() const { return overlap_; }
  std::uint64_t size() const { return text_.utf8.size(); }

  // Moves p forward to the start of a character.
  std::uint64_t Boundary(std::uint64_t p) const {
    // UTF-8 continuation bytes look like 10xxxxxx; stepping past them keeps every offset on a
    // character start, as PCRE2_NO_UTF_CHECK requires.
    const std::string_view s = text_.utf8;
    while (p < s.size() && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80) ++p;
    return std::min<std::uint64_t>(p, s.size());
  }
  std::uint64_t NextChar(std::uint64_t p) const { return Boundary(p + 1); }

  // One match in utf8[0, subject_end) starting at or after `offset`.
  std::optional<LogMatch> Match(std::uint64_t subject_end, std::uint64_t offset) {
    if (offset > subject_end) return std::nullopt;
    const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(text_.utf8.data()),
                               subject_end, offset, PCRE2_NO_UTF_CHECK, match_.get(), nullptr);
    // A negative code covers both "no match" and a matching error, and both end the scan of this
    // block.
    if (rc < 0) return std::nullopt;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match_.get());
    return LogMatch{ov[0], ov[1]};
  }

  bool WithinOneLine(const LogMatch& m) const {
    // The match is kept only if its end does not pass the end of the line holding its start.
    if (text_.LineCount() == 0) return false;
    return m.end <= text_.LineEnd(text_.LineOfOffset(m.begin));
  }

 private:
  const LogText& text_;
  std::uint64_t overlap_;
  std::unique_ptr<pcre2_code, CodeDeleter> code_;
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> match_;
};

std::optional<LogMatch> FindForward(Searcher& s, std::uint64_t from, const std::atomic<bool>& stop) {
  const std::uint64_t size = s.size();
  std::uint64_t lo = s.Boundary(std::min(from, size));
  while (true) {
    if (stop.load(std::memory_order_relaxed)) return std::nullopt;
    const std::uint64_t hi = s.Boundary(std::min(size, lo + kBlock));
    const std::uint64_t subject_end = s.Boundary(std::min(size, hi + s.overlap()));
    std::uint64_t offset = lo;
    while (auto m = s.Match(subject_end, offset)) {
      // A match starting at or after hi belongs to the next block, which finds it again; the last
      // block has no next block, so it keeps everything.
      if (m->begin >= hi && hi < size) break;  // the next block's
      if (s.WithinOneLine(*m)) return m;
      // Searching again from one character after the rejected match's start lets an overlapping
      // candidate still be found.
      offset = s.NextChar(m->begin);
    }
    if (hi >= size) return std::nullopt;
    lo = hi;
  }
}

std::optional<LogMatch> FindBackward(Searcher& s, std::uint64_t from, const std::atomic<bool>& stop) {
  const std::uint64_t size = s.size();
  const std::uint64_t top = s.Boundary(std::min(from, size));
  std::uint64_t limit = top;  // the latest end a match may have in this block
  // The first block spans up to kBlock bytes below top, and every match must end by limit.
  std::uint64_t lo = top > kBlock ? s.Boundary(top - kBlock) : 0;
  while (true) {
    if (stop.load(std::memory_order_relaxed)) return std::nullopt;
    // A few bytes past the limit let the whole-word test see the next character.
    const std::uint64_t subject_end = s.Boundary(std::min(size, limit + 8));
    std::optional<LogMatch> last;
    std::uint64_t offset = lo;
    while (auto m = s.Match(subject_end, offset)) {
      if (m->begin >= limit) break;
      // Each accepted match replaces the one before, so last ends as the latest fitting match in
      // the block.
      if (m->end <= limit && s.WithinOneLine(*m)) last = m;
      offset = s.NextChar(m->begin);
    }
    if (last) return last;
    if (lo == 0) return std::nullopt;
    // The next, earlier block may accept matches that end up to overlap bytes past its lo, which
    // catches matches straddling the boundary; the cap at top keeps `from` as the bound.
    limit = std::min(top, lo + s.overlap());
    lo = lo > kBlock ? s.Boundary(lo - kBlock) : 0;
  }
}

}  // namespace

std::optional<LogMatch> FindInLogText(const LogText& text, std::string_view needle_utf8,
                                      const LogSearchOptions& options, std::uint64_t from,
                                      const std::atomic<bool>& stop) {
  // An empty needle or an empty text returns at once, without compiling a pattern.
  if (needle_utf8.empty() || text.utf8.empty()) return std::nullopt;
  Searcher searcher(text, needle_utf8, options);
  if (!searcher.ok()) return std::nullopt;
  return options.forward ? FindForward(searcher, from, stop) : FindBackward(searcher, from, stop);
}

}  // namespace vigilog::app
