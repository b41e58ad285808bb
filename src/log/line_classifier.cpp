// One worker of the line classification (see line_classifier.h).
#include "log/line_classifier.h"

#include <algorithm>

#include "log/decode.h"
#include "log/extractors.h"
#include "log/grammar.h"
#include "log/token_scan.h"

namespace vigilog::detail {

// Walks the lines of [begin, end), which lies inside the text that starts at base_. Each line's
// end is recorded as an offset from base_, and only lines with token hits reach Handle. The stop
// flag and progress are checked at the same points, about every 1/200 of the range.
void LineClassifier::Run(const char* begin, const char* end,
                         const std::function<void(double)>& progress,
                         const std::atomic<bool>* stop) {
  TokenHits hits;
  const std::size_t range = static_cast<std::size_t>(end - begin);
  constexpr int kReports = 200;
  // Example: a 1000-byte range gives a step of 5. A 100-byte range gives 0, which is raised to 1,
  // so there is a check after every line.
  const std::size_t step = std::max<std::size_t>(range / kReports, 1);
  const char* next_report = begin + step;
  // Every stored line list shares this text, from base_ to end, so the views they hold fall inside
  // it.
  const std::string_view text(base_, static_cast<std::size_t>(end - base_));
  for (LineViews* list : {&out_.kill, &out_.session, &out_.chat, &out_.ban, &out_.special})
    list->SetText(text);
  const LineScanner scan = PickLineScanner();
  const char* p = begin;
  while (p < end) {
    const char* line_end = scan(p, end, hits);
    const std::string_view line(p, static_cast<std::size_t>(line_end - p));
    AppendLineEnd(out_.line_ends, out_.line_wraps,
                  static_cast<std::uint64_t>(p - base_), line.size());
    if (hits.mask != 0) Handle(line, hits);
    if (line_end < end) {
      // "\r\n" is stepped over as one break. A lone "\r" or "\n" is stepped over as one byte.
      p = line_end +
          ((*line_end == '\r' && line_end + 1 < end && line_end[1] == '\n')
               ? 2
               : 1);
    } else {
      p = end;
    }
    if (p >= next_report) {
      next_report = p + step;
      if (stop && stop->load(std::memory_order_relaxed)) {
        // Stopping leaves out_ holding only the lines handled so far, with stopped set.
        out_.stopped = true;
        return;
      }
      if (progress)
        progress(static_cast<double>(p - begin) / static_cast<double>(range));
    }
  }
}

void LineClassifier::AddName(std::string_view name) {
  // An extractor that found nothing gives the empty text: no name.
  if (name.empty()) return;
  // Most kill lines repeat nicks already seen: a hash lookup keeps them away
  // from the collation, which only sees each distinct text once.
  if (seen_.Insert(name)) AddNew(name);
}

void LineClassifier::AddNew(std::string_view name) {
  out_.names.push_back(name);
}

void LineClassifier::Handle(std::string_view line, const TokenHits& hits) {
  // The kind flags are not exclusive: each one that is set adds its line and names independently.
  // When several kill kinds are set, kill_format keeps the last one tested.
  const LineClass c = Decide(line, hits);
  if (c.build) {
    if (const auto build = ParseBuildLine(line)) out_.game_build = build;
  }
  if (c.connect) AddName(ExtractConnectNick(line));
  if (c.hit_dialect != 0) {
    out_.kill_format = c.hit_dialect;
    out_.kill.push_back_line(c.hit_line);
    AddName(ExtractKiller(c.hit_line, c.hit_dialect));
  }
  if (c.him_dialect != 0) {
    out_.kill_format = c.him_dialect;
    out_.kill.push_back_line(c.him_line);
    const KillParticipants both = ExtractKillerAndVictim(c.him_line);
    AddName(both.killer);
    AddName(both.victim);
    if (signed_) {
      const std::string_view hash = HashToken(c.him_line);
      // For signed logs, the killer is paired with the line's hash token. Both come from the same
      // kill line, and the killer may be empty.
      if (!hash.empty()) out_.identities.emplace_back(both.killer, hash);
    }
  }
  if (c.dst) {
    out_.kill_format = 5;
    out_.kill.push_back_line(c.dst_line);
    const KillParticipants both = ExtractKillerAndVictim(c.dst_line);
    AddName(both.killer);
    AddName(both.victim);
  }
  if (c.blocked) {
    // The whole working line of a blocked line is taken as the name.
    AddName(c.line);
    out_.ban.push_back_line(c.line);
  }
  if (c.session) {
    out_.session.push_back_line(c.line);
    AddName(SessionNick(c.line));
  }
  if (c.chat) out_.chat.push_back_line(c.line);
  if (c.banned) out_.ban.push_back_line(c.line);
  if (c.special) out_.special.push_back_line(c.line);
}

}  // namespace vigilog::detail
