#include "log/token_scan.h"

#include <array>

namespace vigilog::detail {
namespace {

struct TokenDef {
  std::string_view text;
  char anchor;  // a byte of the token that is rare in kill lines
};

// Indexed by Token. Anchors are picked so that the bytes most kill lines are
// made of (lower-case words, digits, "=", ".") seldom start a comparison.
constexpr std::array<TokenDef, kTokenCount> kTokens = {{
    {"'xrCore' build", '\''},
    {"connected", 'c'},
    {"killed by", 'k'},
    {"killed", 'k'},
    {"HP", 'H'},
    {"K_AP", 'K'},
    {"HIT=", 'H'},
    {"HIM=", 'H'},
    {"HIM", 'H'},
    {"DST=", 'D'},
    {"BT", 'B'},
    {"BT=", 'B'},
    {"meshes\\brkbl", '\\'},
    {"[breakable_object]", '['},
    {"mp_lv_rad", 'v'},
    {"level_prefix_mp_actor", 'x'},
    {"physic_destroyable_object", 'y'},
    {"blocked", 'c'},
    {"session id", 's'},
    {"session_id", 's'},
    {"Чат", '\xA7'},
    {"banned by", 'y'},
    {"в голову", '\xB2'},
    {"himself", 'h'},
    {"with_eyeshot", 'h'},
    {"от Нож", '\x9D'},
    {"отНож", '\x9D'},
    {"Граната Ф", '\x93'},
    {"died from bleeding", 'g'},
    {" by anomaly", 'y'},
    {" by radiation", 'y'},
}};

constexpr std::uint8_t kEndOfLine = 0xFF;
constexpr int kMaxPerBucket = 4;

struct Candidate {
  const char* text;
  std::uint8_t len;
  std::uint8_t offset;  // of the anchor inside the token
  std::uint8_t token;
};

struct Bucket {
  int count = 0;
  Candidate candidates[kMaxPerBucket];
};

struct Tables {
  std::uint8_t bucket_of[256] = {};  // 0: no token has this anchor
  Bucket buckets[32];
  int bucket_count = 1;

  Tables() {
    bucket_of[static_cast<unsigned char>('\n')] = kEndOfLine;
    bucket_of[static_cast<unsigned char>('\r')] = kEndOfLine;
    for (int t = 0; t < kTokenCount; ++t) {
      const TokenDef& def = kTokens[t];
      const auto a = static_cast<unsigned char>(def.anchor);
      if (bucket_of[a] == 0) bucket_of[a] = static_cast<std::uint8_t>(bucket_count++);
      Bucket& b = buckets[bucket_of[a]];
      b.candidates[b.count++] = Candidate{def.text.data(), static_cast<std::uint8_t>(def.text.size()),
                                          static_cast<std::uint8_t>(def.text.find(def.anchor)),
                                          static_cast<std::uint8_t>(t)};
    }
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

bool Excluded(const TokenHits& h, std::size_t from) {
  return h.Has(kExMeshes, from) || h.Has(kExBreakable, from) || h.Has(kExLvRad, from) ||
         h.Has(kExLevelPrefix, from) || h.Has(kExPhysic, from);
}

}  // namespace

const char* ScanLine(const char* begin, const char* end, TokenHits& hits) {
  const Tables& t = GetTables();
  hits.mask = 0;
  for (const char* p = begin; p < end; ++p) {
    const std::uint8_t b = t.bucket_of[static_cast<unsigned char>(*p)];
    if (b == 0) continue;
    if (b == kEndOfLine) return p;
    const Bucket& bucket = t.buckets[b];
    for (int i = 0; i < bucket.count; ++i) {
      const Candidate& c = bucket.candidates[i];
      if (static_cast<std::size_t>(p - begin) < c.offset) continue;
      const char* s = p - c.offset;
      if (static_cast<std::size_t>(end - s) < c.len || s[0] != c.text[0]) continue;
      // Tokens are short: a plain loop beats a call to memcmp.
      std::size_t k = 1;
      while (k < c.len && s[k] == c.text[k]) ++k;
      if (k != c.len) continue;
      hits.mask |= std::uint64_t{1} << c.token;
      hits.last[c.token] = static_cast<std::size_t>(s - begin);
    }
  }
  return end;
}

LineClass Decide(std::string_view line, const TokenHits& h) {
  LineClass out;
  std::size_t cut = 0;  // bytes of console markers removed so far
  out.build = h.Has(kXrCore);
  out.connect = h.Has(kConnected);
  if (!h.Has(kKilledBy) && h.Has(kHp) && h.Has(kKAp) && !Excluded(h, 0)) {
    out.hit_dialect = h.Has(kHim) && h.Has(kBt) ? 1 : 2;
    out.hit_line = StripConsoleMarkers(line, /*hit_line=*/true);
    cut = line.size() - out.hit_line.size();
  }
  if (h.Has(kKilledBy, cut) && h.Has(kHitEq, cut) && h.Has(kHimEq, cut) && !Excluded(h, cut)) {
    out.him_dialect = h.Has(kBtEq, cut) ? 3 : 4;
    out.him_line = StripConsoleMarkers(line.substr(cut), /*hit_line=*/false);
    cut = line.size() - out.him_line.size();
  }
  if (h.Has(kKilledBy, cut) && h.Has(kHitEq, cut) && h.Has(kDstEq, cut) && !Excluded(h, cut)) {
    out.dst = true;
    out.dst_line = StripConsoleMarkers(line.substr(cut), /*hit_line=*/false);
    cut = line.size() - out.dst_line.size();
  }
  out.line = line.substr(cut);
  out.blocked = h.Has(kBlocked, cut);
  out.session = h.Has(kSessionId, cut) || h.Has(kSessionUnderscoreId, cut);
  out.chat = h.Has(kChat, cut);
  out.banned = h.Has(kBannedBy, cut);
  out.special = (h.Has(kKilled, cut) &&
                 (h.Has(kHead, cut) || h.Has(kHimself, cut) || h.Has(kEyeshot, cut) ||
                  h.Has(kKnife, cut) || h.Has(kGrenade, cut))) ||
                h.Has(kBleeding, cut) || h.Has(kAnomaly, cut) || h.Has(kRadiation, cut) ||
                h.Has(kKnifeNoBlank, cut);
  return out;
}

}  // namespace vigilog::detail
