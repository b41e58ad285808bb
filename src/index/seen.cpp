// The questions of the index as a walk over prepared statements: each step
// looks values up through the indexes on nick, hash and IP, so an answer costs
// a few index probes per linked nick whatever the size of the index.
#include "index/seen.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/local_time.h"

namespace vigilog {
namespace {

// A fresh statement is prepared for each call; an unknown value gives nullopt, so the search
// starts empty and the result is empty.
std::optional<std::int64_t> IdOf(SqliteDb& db, const char* sql,
                                 std::string_view value) {
  Statement s(db, sql);
  s.Bind(1, value);
  if (!s.Step()) return std::nullopt;
  return s.Int(0);
}

std::vector<std::string> Texts(Statement& s, std::int64_t id) {
  std::vector<std::string> out;
  s.Bind(1, id);
  while (s.Step()) out.emplace_back(s.Text(0));
  // Resetting also clears the bindings, so the statement can be bound to the next id.
  s.Reset();
  return out;
}

}  // namespace

std::vector<SeenNick> FindSeen(IndexStore& store, const SeenQuery& query) {
  SqliteDb& db = store.db();
  Statement values_of_nick(
      db, "SELECT DISTINCT hash_id, ip_id FROM sightings WHERE nick_id = ?1");
  Statement nicks_of_hash(
      db, "SELECT DISTINCT nick_id FROM sightings WHERE hash_id = ?1");
  Statement nicks_of_ip(db,
                        "SELECT DISTINCT nick_id FROM sightings WHERE ip_id = ?1");

  // Ordered by nick id; the first depth stored for a nick is kept, and the walk goes level by
  // level, so it is the smallest.
  std::map<std::int64_t, int> depth_of;  // nick id -> depth
  // A value enters these sets once, so no hash or IP leads to its nicks twice.
  std::set<std::int64_t> hashes_seen, ips_seen;
  std::vector<std::int64_t> frontier;  // nicks found at the current depth
  std::vector<std::int64_t> new_hashes, new_ips;

  switch (query.kind) {
    case SeenKind::kNick:
      if (auto id = IdOf(db, "SELECT id FROM nicks WHERE value = ?1", query.value)) {
        depth_of[*id] = 0;
        frontier.push_back(*id);
      }
      break;
    // A hash or IP query has no nick at depth 0: the seed value itself is put in `new_hashes` or
    // `new_ips`, and the nicks that used it are found at depth 1.
    case SeenKind::kHash:
      if (auto id = IdOf(db, "SELECT id FROM hashes WHERE value = ?1", query.value)) {
        hashes_seen.insert(*id);
        new_hashes.push_back(*id);
      }
      break;
    case SeenKind::kIp:
      if (auto id = IdOf(db, "SELECT id FROM ips WHERE value = ?1", query.value)) {
        ips_seen.insert(*id);
        new_ips.push_back(*id);
      }
      break;
  }

  // Depth d: the nicks of `frontier` are d steps away; their values, not
  // walked before, lead to the nicks of depth d + 1.
  for (int d = 0;; ++d) {
    // At d 0 of a hash or IP query the new values are already the seed, so the nick step is
    // skipped.
    if (query.kind == SeenKind::kNick || d > 0) {
      new_hashes.clear();
      new_ips.clear();
      for (std::int64_t nick : frontier) {
        values_of_nick.Bind(1, nick);
        while (values_of_nick.Step()) {
          // A sighting without a hash or IP has a NULL column and leads nowhere.
          if (!values_of_nick.IsNull(0) &&
              hashes_seen.insert(values_of_nick.Int(0)).second)
            new_hashes.push_back(values_of_nick.Int(0));
          if (!values_of_nick.IsNull(1) &&
              ips_seen.insert(values_of_nick.Int(1)).second)
            new_ips.push_back(values_of_nick.Int(1));
        }
        values_of_nick.Reset();
      }
    }
    // Example, nick query with depth 1: d 0 gathers the nick's values and takes their nicks at
    // depth 1; d 1 gathers their values, then 2 > 1 ends the walk. With depth 0 a nick query
    // returns only that nick, and a hash or IP query returns nothing.
    if (d + 1 > query.depth) break;
    frontier.clear();
    auto take = [&](Statement& s, std::int64_t value) {
      s.Bind(1, value);
      while (s.Step()) {
        // emplace adds only nicks not met before, so a nick found earlier, the queried one
        // included, keeps its smaller depth.
        if (depth_of.emplace(s.Int(0), d + 1).second)
          frontier.push_back(s.Int(0));
      }
      s.Reset();
    };
    for (std::int64_t h : new_hashes) take(nicks_of_hash, h);
    for (std::int64_t ip : new_ips) take(nicks_of_ip, ip);
    // No new nick at this depth means no new values either: the walk ends before the depth limit.
    if (frontier.empty()) break;
  }

  Statement nick_text(db, "SELECT value FROM nicks WHERE id = ?1");
  Statement hashes_of(db,
                      "SELECT DISTINCT h.value FROM sightings s JOIN hashes h "
                      "ON h.id = s.hash_id WHERE s.nick_id = ?1 ORDER BY 1");
  Statement ips_of(db,
                   "SELECT DISTINCT i.value FROM sightings s JOIN ips i "
                   "ON i.id = s.ip_id WHERE s.nick_id = ?1 ORDER BY 1");
  // One row per log of the nick: the earliest first line, latest last line and total sessions over
  // its triples there. The LEFT JOIN keeps a log with no players row; its NULL counters are read
  // as 0 by Int.
  Statement logs_of(
      db,
      "SELECT l.path, l.modified, min(s.first_line), max(s.last_line), "
      "sum(s.sessions), p.kills, p.deaths, p.bans "
      "FROM sightings s JOIN logs l ON l.id = s.log_id "
      "LEFT JOIN players p ON p.log_id = s.log_id AND p.nick_id = s.nick_id "
      "WHERE s.nick_id = ?1 GROUP BY s.log_id "
      "ORDER BY l.modified DESC, l.path");
  std::vector<SeenNick> out;
  for (const auto& [id, depth] : depth_of) {
    SeenNick n;
    nick_text.Bind(1, id);
    if (nick_text.Step()) n.nick = std::string(nick_text.Text(0));
    nick_text.Reset();
    n.depth = depth;
    n.hashes = Texts(hashes_of, id);
    n.ips = Texts(ips_of, id);
    logs_of.Bind(1, id);
    while (logs_of.Step()) {
      SeenLog l;
      l.path = std::string(logs_of.Text(0));
      l.modified = logs_of.Int(1);
      // A minimum of 0 means one of the triples came from lines outside the log's own text.
      l.first_line = static_cast<std::uint64_t>(logs_of.Int(2));
      l.last_line = static_cast<std::uint64_t>(logs_of.Int(3));
      l.sessions = static_cast<std::uint32_t>(logs_of.Int(4));
      l.kills = static_cast<std::uint32_t>(logs_of.Int(5));
      l.deaths = static_cast<std::uint32_t>(logs_of.Int(6));
      l.bans = static_cast<std::uint32_t>(logs_of.Int(7));
      n.logs.push_back(std::move(l));
    }
    logs_of.Reset();
    out.push_back(std::move(n));
  }
  // `depth_of` gave the nicks in id order; this puts them by depth, then bytewise by nick.
  std::sort(out.begin(), out.end(), [](const SeenNick& a, const SeenNick& b) {
    return a.depth != b.depth ? a.depth < b.depth : a.nick < b.nick;
  });
  return out;
}

std::vector<OtherNick> FindOtherNicks(IndexStore& store, std::string_view nick,
                                      const std::vector<std::string>& hashes,
                                      const std::vector<std::string>& ips,
                                      std::string_view this_log) {
  SqliteDb& db = store.db();
  Statement by_hash(db,
                    "SELECT n.value, l.path, l.modified, s.last_line "
                    "FROM sightings s JOIN nicks n ON n.id = s.nick_id "
                    "JOIN logs l ON l.id = s.log_id WHERE s.hash_id = "
                    "(SELECT id FROM hashes WHERE value = ?1)");
  Statement by_ip(db,
                  "SELECT n.value, l.path, l.modified, s.last_line "
                  "FROM sightings s JOIN nicks n ON n.id = s.nick_id "
                  "JOIN logs l ON l.id = s.log_id WHERE s.ip_id = "
                  "(SELECT id FROM ips WHERE value = ?1)");
  // Keyed by the other nick's text, so each nick keeps only one log.
  std::unordered_map<std::string, OtherNick> latest;
  auto take = [&](Statement& s, const std::string& value) {
    // An empty hash or IP is never looked up.
    if (value.empty()) return;
    s.Bind(1, value);
    while (s.Step()) {
      const std::string_view other = s.Text(0);
      const std::string_view path = s.Text(1);
      // An empty `this_log` excludes no log, since stored paths are absolute.
      if (other == nick || path == this_log) continue;
      // Text views are copied here because they last only until the next Step.
      OtherNick candidate{std::string(other), std::string(path), s.Int(2),
                          static_cast<std::uint64_t>(s.Int(3)), value};
      auto [it, added] = latest.try_emplace(candidate.nick, candidate);
      // A later `modified` wins; on a tie the greater path wins. `shared` follows the winning log,
      // so it names the value shared there.
      if (!added && std::tie(candidate.modified, candidate.path) >
                        std::tie(it->second.modified, it->second.path)) {
        it->second = std::move(candidate);
      }
    }
    s.Reset();
  };
  for (const std::string& h : hashes) take(by_hash, h);
  for (const std::string& ip : ips) take(by_ip, ip);
  std::vector<OtherNick> out;
  for (auto& [key, o] : latest) out.push_back(std::move(o));
  // Latest log first; nicks with the same time go bytewise by name.
  std::sort(out.begin(), out.end(), [](const OtherNick& a, const OtherNick& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.nick < b.nick;
  });
  return out;
}

std::string LocalDateText(std::int64_t unix_seconds) {
  // 0 is what the indexer stores when a log's time could not be read.
  if (unix_seconds == 0) return {};
  const std::tm tm = LocalTime(static_cast<std::time_t>(unix_seconds));
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
  return text;
}

}  // namespace vigilog
