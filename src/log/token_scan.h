// One pass over a line finds every token the kind tests ask about, so the ten
// tests cost one scan instead of one search per token. Internal to log/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "log/grammar.h"

namespace vigilog::detail {

enum Token : int {
  kXrCore,
  kConnected,
  kKilledBy,
  kKilled,
  kHp,
  kKAp,
  kHitEq,
  kHimEq,
  kHim,
  kDstEq,
  kBt,
  kBtEq,
  kExMeshes,
  kExBreakable,
  kExLvRad,
  kExLevelPrefix,
  kExPhysic,
  kBlocked,
  kSessionId,
  kSessionUnderscoreId,
  kChat,
  kBannedBy,
  kHead,
  kHimself,
  kEyeshot,
  kKnife,
  kKnifeNoBlank,
  kGrenade,
  kBleeding,
  kAnomaly,
  kRadiation,
  kTokenCount
};

// Which tokens occur in a line and where the last occurrence of each starts.
// Removing k bytes of markers from the front keeps a token exactly when its
// last occurrence starts at k or later, so one scan serves every test.
struct TokenHits {
  std::uint64_t mask = 0;
  std::size_t last[kTokenCount];
  bool Has(int token, std::size_t from = 0) const {
    return ((mask >> token) & 1) != 0 && last[token] >= from;
  }
};

// Scans from `begin` to the first CR or LF (or `end`) and returns where it
// stopped; positions in `hits` count from `begin`.
const char* ScanLine(const char* begin, const char* end, TokenHits& hits);

// ScanLine as the fastest way of scanning this processor has, picked once:
// for a loop over millions of lines.
using LineScanner = const char* (*)(const char* begin, const char* end,
                                    TokenHits& hits);
LineScanner PickLineScanner();

// ScanLine by one way of scanning: byte by byte, or 16 or 32 bytes at a
// time; nullptr when the processor cannot. For tests: they must all agree.
enum class ScanWidth { kByte, k16, k32 };
const char* ScanLineWith(ScanWidth width, const char* begin, const char* end,
                         TokenHits& hits);

// Whether one of the tokens that rule a line out occurs at `from` or later.
inline bool Excluded(const TokenHits& h, std::size_t from) {
  return h.Has(kExMeshes, from) || h.Has(kExBreakable, from) ||
         h.Has(kExLvRad, from) || h.Has(kExLevelPrefix, from) ||
         h.Has(kExPhysic, from);
}

// The ten kind tests on a line whose tokens `hits` holds. Inline: the loading
// pass decides every line that holds a token, and the result is taken apart
// at once.
[[gnu::always_inline]] inline LineClass Decide(std::string_view line,
                                               const TokenHits& h) {
  // Every field is worked out first and the result made in one piece: a
  // result filled in field by field is first cleared as a whole, which costs
  // more than the tests on most lines.
  std::size_t cut = 0;  // bytes of console markers removed so far
  int hit_dialect = 0;
  std::string_view hit_line;
  if (!h.Has(kKilledBy) && h.Has(kHp) && h.Has(kKAp) && !Excluded(h, 0)) {
    hit_dialect = h.Has(kHim) && h.Has(kBt) ? 1 : 2;
    hit_line = StripConsoleMarkers(line, /*hit_line=*/true);
    cut = line.size() - hit_line.size();
  }
  int him_dialect = 0;
  std::string_view him_line;
  if (h.Has(kKilledBy, cut) && h.Has(kHitEq, cut) && h.Has(kHimEq, cut) &&
      !Excluded(h, cut)) {
    him_dialect = h.Has(kBtEq, cut) ? 3 : 4;
    him_line = StripConsoleMarkers(line.substr(cut), /*hit_line=*/false);
    cut = line.size() - him_line.size();
  }
  bool dst = false;
  std::string_view dst_line;
  if (h.Has(kKilledBy, cut) && h.Has(kHitEq, cut) && h.Has(kDstEq, cut) &&
      !Excluded(h, cut)) {
    dst = true;
    dst_line = StripConsoleMarkers(line.substr(cut), /*hit_line=*/false);
    cut = line.size() - dst_line.size();
  }
  const bool special =
      (h.Has(kKilled, cut) &&
       (h.Has(kHead, cut) || h.Has(kHimself, cut) || h.Has(kEyeshot, cut) ||
        h.Has(kKnife, cut) || h.Has(kGrenade, cut))) ||
      h.Has(kBleeding, cut) || h.Has(kAnomaly, cut) || h.Has(kRadiation, cut) ||
      h.Has(kKnifeNoBlank, cut);
  return LineClass{
      .build = h.Has(kXrCore),
      .connect = h.Has(kConnected),
      .hit_dialect = hit_dialect,
      .hit_line = hit_line,
      .him_dialect = him_dialect,
      .him_line = him_line,
      .dst = dst,
      .dst_line = dst_line,
      .blocked = h.Has(kBlocked, cut),
      .session = h.Has(kSessionId, cut) || h.Has(kSessionUnderscoreId, cut),
      .chat = h.Has(kChat, cut),
      .banned = h.Has(kBannedBy, cut),
      .special = special,
      .line = line.substr(cut),
  };
}

}  // namespace vigilog::detail
