// Line classification into batches: one scan of a line finds every token
// the ten kind tests ask about, then the stores take their views.
#include "log/classify_lines.h"

#include "log/extractors.h"
#include "log/grammar.h"
#include "log/token_scan.h"

namespace vigilog {

// `seen_` is shared by every line this classifier handles, so a nick enters `out.names` once per
// classifier.
void LineClassifier::AddName(std::string_view name, LineBatch& out) {
  // An extractor that found nothing gives the empty text: no name.
  if (name.empty()) return;
  // Most kill lines repeat nicks already seen: a hash lookup keeps them away
  // from the collation, which only sees each distinct text once.
  if (seen_.Insert(name)) out.names.push_back(name);
}

// `raw_hits` must point to the TokenHits that ScanLine filled for this same line. One line can
// feed several stores: a blocked line gives both a name and a ban entry.
void LineClassifier::Handle(std::string_view line, const void* raw_hits,
                            LineBatch& out) {
  const auto& hits = *static_cast<const detail::TokenHits*>(raw_hits);
  const LineClass c = detail::Decide(line, hits);
  if (c.build) {
    if (const auto build = ParseBuildLine(line)) out.game_build = build;
  }
  if (c.connect) AddName(ExtractConnectNick(line), out);
  // `kill_format` keeps the dialect of the last kill line in the batch. Dst lines always set
  // format 5.
  if (c.hit_dialect != 0) {
    out.kill_format = c.hit_dialect;
    out.kill.push_back(c.hit_line);
    AddName(ExtractKiller(c.hit_line, c.hit_dialect), out);
  }
  if (c.him_dialect != 0) {
    out.kill_format = c.him_dialect;
    out.kill.push_back(c.him_line);
    const std::string_view killer = ExtractKiller(c.him_line, c.him_dialect);
    AddName(killer, out);
    AddName(ExtractVictim(c.him_line), out);
    // Identity pairs are collected only when `identities_` is set, and only for lines whose hash
    // token is not empty.
    if (identities_) {
      const std::string_view hash = HashToken(c.him_line);
      if (!hash.empty()) out.identities.emplace_back(killer, hash);
    }
  }
  if (c.dst) {
    out.kill_format = 5;
    out.kill.push_back(c.dst_line);
    AddName(ExtractKiller(c.dst_line, 5), out);
    AddName(ExtractVictim(c.dst_line), out);
  }
  if (c.blocked) {
    AddName(c.line, out);
    out.ban.push_back(c.line);
  }
  if (c.session) {
    out.session.push_back(c.line);
    AddName(SessionNick(c.line), out);
  }
  if (c.chat) out.chat.push_back(c.line);
  if (c.banned) out.ban.push_back(c.line);
  if (c.special) out.special.push_back(c.line);
}

// Offsets go into `line_starts` relative to `base`, not to `begin`. Only lines with some token hit
// reach Handle.
void LineClassifier::Classify(const char* base, std::uint64_t begin,
                              std::uint64_t end, LineBatch& out) {
  detail::TokenHits hits;
  const char* const stop = base + end;
  const char* p = base + begin;
  while (p < stop) {
    const char* line_end = detail::ScanLine(p, stop, hits);
    const std::string_view line(p, static_cast<std::size_t>(line_end - p));
    AppendLineIndex(out.line_starts, out.max_line_length,
                    static_cast<std::uint64_t>(p - base), line.size());
    if (hits.mask != 0) Handle(line, &hits, out);
    // A CR LF pair is skipped as two bytes, and a lone CR or LF as one. For "a\r\nb", line "a"
    // starts at 0 and "b" at 3. A last line without an ending stops at `stop`.
    if (line_end < stop) {
      p = line_end +
          ((*line_end == '\r' && line_end + 1 < stop && line_end[1] == '\n')
               ? 2
               : 1);
    } else {
      p = stop;
    }
  }
}

namespace {

// When `to` is empty and its capacity is smaller than `from`, the buffer is taken instead of
// copied. Either way `from` ends empty with its memory released.
template <typename T>
void AppendVector(std::vector<T>& to, std::vector<T>& from) {
  if (to.empty() && to.capacity() < from.size()) {
    to.swap(from);
  } else {
    to.insert(to.end(), from.begin(), from.end());
  }
  std::vector<T>().swap(from);
}

}  // namespace

// Names pass through `seen` again, so a name found in two batches appears once in `into`.
void AppendBatch(LineBatch& into, LineBatch& from, detail::SeenNames& seen) {
  into.lines.AddRun(from.line_starts.data(), from.line_starts.size());
  std::vector<std::uint64_t>().swap(from.line_starts);
  into.max_line_length = std::max(into.max_line_length, from.max_line_length);
  AppendVector(into.kill, from.kill);
  AppendVector(into.session, from.session);
  AppendVector(into.chat, from.chat);
  AppendVector(into.ban, from.ban);
  AppendVector(into.special, from.special);
  for (std::string_view n : from.names) {
    if (seen.Insert(n)) into.names.push_back(n);
  }
  std::vector<std::string_view>().swap(from.names);
  AppendVector(into.identities, from.identities);
  // A later batch overrides the kill format and game build only when it found one itself.
  if (from.kill_format != 0) into.kill_format = from.kill_format;
  if (from.game_build) into.game_build = from.game_build;
}

}  // namespace vigilog
