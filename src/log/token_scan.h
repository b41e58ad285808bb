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

// The ten kind tests on a line whose tokens `hits` holds.
LineClass Decide(std::string_view line, const TokenHits& hits);

}  // namespace vigilog::detail
