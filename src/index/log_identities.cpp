// Identity extraction for the index: one walk over the session lines, then
// the dossier's counters through the dossier's own kill counter.
#include "index/log_identities.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "log/grammar.h"
#include "players/dossier.h"
#include "players/kill_counter.h"

namespace vigilog {
namespace {

// The key holds views, not copies: the triple is copied into strings only when a Sighting is first
// made for it, and the views are used only while `seen` lives inside ExtractIdentities.
struct TripleKey {
  std::string_view nick, hash, ip;
  bool operator==(const TripleKey&) const = default;
};

struct TripleHash {
  // Each part's hash is scaled by a different factor before the XOR, so the same strings in
  // different fields, such as a nick equal to an IP, do not give the same hash.
  std::size_t operator()(const TripleKey& k) const {
    const std::hash<std::string_view> h;
    return h(k.nick) ^ (h(k.hash) * 31) ^ (h(k.ip) * 1000003);
  }
};

// Line number (from 1) of a view into the log's own text; 0 for a view
// elsewhere.
std::uint64_t LineNumberOf(const LogText* text, std::string_view line) {
  if (!text || text->utf8.empty()) return 0;
  const char* base = text->utf8.data();
  // A view outside the log's own buffer gets 0 instead of a line number.
  if (line.data() < base || line.data() >= base + text->utf8.size()) return 0;
  const auto offset = static_cast<std::uint64_t>(line.data() - base);
  if (text->LineCount() == 0) return 0;
  // LineOfOffset counts lines from 0, hence the +1.
  return text->LineOfOffset(offset) + 1;
}

}  // namespace

LogIdentities ExtractIdentities(const ParsedLog& log) {
  LogIdentities out;
  std::unordered_map<TripleKey, std::size_t, TripleHash> seen;
  std::vector<std::string_view> nicks;
  const LogText* text = log.buffer.get();
  for (std::string_view line : log.session_lines) {
    const std::string_view nick = SessionNick(line);
    if (nick.empty()) continue;
    const TripleKey key{nick, SessionHash(line), SessionIp(line)};
    const std::uint64_t at = LineNumberOf(text, line);
    auto [it, added] = seen.try_emplace(key, out.sightings.size());
    if (added) {
      out.sightings.push_back({std::string(key.nick), std::string(key.hash),
                               std::string(key.ip), at, at, 0});
      nicks.push_back(nick);
    }
    // The reference is taken after push_back, so growing the vector cannot leave it dangling.
    Sighting& s = out.sightings[it->second];
    s.last_line = at;
    ++s.sessions;
  }
  // With no sightings there are no players, and no KillCounter is built.
  if (out.sightings.empty()) return out;

  // A nick seen with two hashes or IPs was pushed once for each triple; sort and unique leave it
  // once, so `players` is in bytewise nick order with one entry per nick.
  std::sort(nicks.begin(), nicks.end());
  nicks.erase(std::unique(nicks.begin(), nicks.end()), nicks.end());
  const KillCounter counter(log);
  out.players.reserve(nicks.size());
  for (std::string_view nick : nicks) {
    const PlayerTally t = TallyPlayer(log, counter, nick);
    out.players.push_back({std::string(nick), t.first, t.deaths, t.bans});
  }
  return out;
}

}  // namespace vigilog
