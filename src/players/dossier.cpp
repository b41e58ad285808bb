// BuildDossier: the walk over the stores and the same computation through the
// index share every per-line rule, so the two cannot drift apart.
#include "players/dossier.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "log/grammar.h"
#include "players/identity_matches.h"
#include "players/player_index.h"
#include "players/whole_value.h"
#include "text/strings.h"

namespace vigilog {
namespace {

// Only ASCII A to Z are folded, so Cyrillic letters must match byte for byte. Texts of different
// length are never equal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    };
    return lower(x) == lower(y);
  });
}

// One identity value (hash, IP or session id) followed through the player's
// lines: a value is taken whenever it differs from the one taken last.
struct ChangingValue {
  // The value taken last. count is the number of takes, the first one included.
  std::string last;
  int count = 0;
  bool Take(std::string_view value) {
    if (value.empty() || value == last) return false;
    last = std::string(value);
    ++count;
    return true;
  }
  // Example: lines with A, A, B, A take A, B, A, so count is 3, last is A and the text reports 2
  // changes. With no take at all the text is kNoData.
  std::string Text() const {
    if (count == 0) return std::string(kNoData);
    if (count == 1) return last;
    return last + " (изменялся " + std::to_string(count - 1) + " раз)";
  }
};

// A linear, case-insensitive search; the spelling seen first is kept.
void AddToSet(std::vector<std::string>& set, std::string_view value) {
  for (const std::string& v : set) {
    if (EqualsIgnoringCase(v, value)) return;
  }
  set.emplace_back(value);
}

struct IdentityValues {
  ChangingValue session, hash, ip;
  std::vector<std::string> hashes, ips;
  std::vector<long long> pings;

  // One line that names the player.
  void Read(std::string_view line) {
    session.Take(SessionId(line));
    // Only a changed hash or IP is offered to its set, and the set drops a value already present,
    // so hashes and ips list each distinct value once.
    if (hash.Take(SessionHash(line))) AddToSet(hashes, hash.last);
    if (ip.Take(SessionIp(line))) AddToSet(ips, ip.last);
    std::string_view ping = SessionPing(line);
    if (!ping.empty()) {
      long long v = std::stoll(std::string(ping));  // at most four digits
      // A ping of zero is not kept, so it cannot pull the minimum or the average down.
      if (v > 0) pings.push_back(v);
    }
  }
};

std::string PingText(const std::vector<long long>& pings) {
  if (pings.empty()) return std::string(kNoData);
  long long lo = *std::min_element(pings.begin(), pings.end());
  long long hi = *std::max_element(pings.begin(), pings.end());
  long long sum = 0;
  for (long long p : pings) sum += p;
  // Integer division truncates: pings 10, 20 and 25 give sum 55 and average 18.
  long long avg = sum / static_cast<long long>(pings.size());
  return "от " + std::to_string(lo) + " до " + std::to_string(hi) +
         " (средн. " + std::to_string(avg) + ")";
}

// The per-line kill tests; the walk applies them to every kill line.
bool IsHitBy(std::string_view line, std::string_view nick) {
  // Example: the nick Bob matches "Bob [" but not "Bobby [", because the two bytes after the nick
  // must be a blank and a bracket.
  return line.size() >= nick.size() + 2 &&
         line.substr(0, nick.size()) == nick &&
         line.substr(nick.size(), 2) == " [";
}
bool IsKillBy(std::string_view line, const std::string& needle) {
  // The needle has blanks on both sides of the nick, so a longer nick such as Bobby does not match
  // Bob. The needle may stand anywhere in the line.
  return Contains(line, needle);
}
bool IsDeathOf(std::string_view line, const std::string& prefix,
               bool signed_log) {
  if (line.substr(0, prefix.size()) == prefix) return true;
  // The prefix is two characters, which need not be two bytes.
  if (!signed_log) return false;
  // AfterChars gives the byte position after the first two characters. A line with nothing after
  // them cannot match.
  std::size_t third = detail::AfterChars(line, 2);
  return third == line.size() ? false
                              : line.substr(third, prefix.size()) == prefix;
}

struct KillCounts {
  std::uint32_t first = 0;
  std::uint32_t deaths = 0;
};

// Formats 1 and 2 count only hits. Formats 3 and above count kills and deaths. Any other format
// leaves both at zero.
KillCounts WalkKillLines(const ParsedLog& log, std::string_view nick) {
  KillCounts c;
  const int format = log.kill_format;
  if (format == 1 || format == 2) {
    for (std::string_view line : log.kill_lines) c.first += IsHitBy(line, nick);
  } else if (format >= 3) {
    const std::string kill = " killed by " + std::string(nick) + " from ";
    const std::string death = std::string(nick) + " killed by ";
    for (std::string_view line : log.kill_lines) {
      c.first += IsKillBy(line, kill);
      c.deaths += IsDeathOf(line, death, log.signed_log);
    }
  }
  return c;
}

// The kill counts through the index; a nick the index cannot answer for is
// counted by a walk.
KillCounts IndexedKillCounts(const ParsedLog& log, const KillCounter& index,
                             std::string_view nick) {
  const int format = log.kill_format;
  std::optional<std::uint32_t> first, deaths;
  if (format == 1 || format == 2) {
    first = index.Hits(nick);
    deaths = 0;
  } else if (format >= 3) {
    first = index.Kills(nick);
    deaths = index.Deaths(nick);
  } else {
    first = deaths = 0;
  }
  // If either count is missing from the index, the nick goes to the walk, so both counts come from
  // one source. For formats 1 and 2, deaths is already 0, so only Hits decides.
  if (first && deaths) return {*first, *deaths};
  return WalkKillLines(log, nick);
}

struct SpecialCounts {
  int head = 0, suicide = 0, eye = 0, knife = 0, grenade = 0, bleeding = 0,
      anomaly = 0;

  // Only a line that begins with the nick followed by a blank is the
  // player's: a bare prefix test would give «Bob» the kills of «Bobby».
  void Read(std::string_view line, std::string_view nick) {
    if (line.size() <= nick.size() || line.substr(0, nick.size()) != nick ||
        line[nick.size()] != ' ') {
      return;
    }
    // The tests are independent, so one line can raise several counts. Anomaly and radiation
    // deaths share one counter.
    if (Contains(line, "в голову")) ++head;
    if (Contains(line, "killed himself")) ++suicide;
    if (Contains(line, " killed") && Contains(line, "with_eyeshot")) ++eye;
    if (Contains(line, "от Нож") || Contains(line, "отНож")) ++knife;
    if (Contains(line, "от Граната") && !Contains(line, " himself ")) ++grenade;
    if (Contains(line, "died from bleeding")) ++bleeding;
    if (Contains(line, "killed by anomaly")) ++anomaly;
    if (Contains(line, "killed by radiation")) ++anomaly;
  }
};

// The text from the first `marker` on; the whole line when there is none.
std::string FromFirst(std::string_view line, std::string_view marker) {
  std::size_t p = line.find(marker);
  // Example: the marker "(" in "x (a) (b)" gives "(a) (b)".
  return std::string(p == std::string_view::npos ? line : line.substr(p));
}

// Whether a session line names the player: "name: " or "name : " + nick +
// "),". The two texts are made once per walk.
class NamesPlayer {
 public:
  explicit NamesPlayer(std::string_view nick)
      : a_("name: " + std::string(nick) + "),"),
        b_("name : " + std::string(nick) + "),") {}
  bool operator()(std::string_view line) const {
    return Contains(line, a_) || Contains(line, b_);
  }

 private:
  std::string a_, b_;
};

void AddNamedSessionLines(const ParsedLog& log, std::string_view nick,
                          std::vector<std::string>& text) {
  const NamesPlayer names_player(nick);
  for (std::string_view line : log.session_lines) {
    if (names_player(line)) text.push_back(FromFirst(line, "("));
  }
}

// Calls `visit(line)` for every ban line of the player's identity text.
template <class Visit>
void ForEachBanLine(const ParsedLog& log, std::string_view nick, Visit visit) {
  std::string bracketed;
  bracketed.reserve(nick.size() + 2);
  // The nick is put in brackets so that [Bob] is not found inside [Bobby].
  bracketed.append("[").append(nick).append("]");
  // A nick that itself contains "blocked" is also matched without brackets. A line that matches
  // both ways is still visited once.
  const bool entry_is_ban_line = Contains(nick, "blocked");
  for (std::string_view line : log.ban_lines) {
    if (Contains(line, bracketed) ||
        (entry_is_ban_line && Contains(line, nick))) {
      visit(line);
    }
  }
}

void AddBanLines(const ParsedLog& log, std::string_view nick,
                 std::vector<std::string>& text) {
  ForEachBanLine(log, nick, [&text](std::string_view line) {
    text.push_back(FromFirst(line, "Client"));
  });
}

// What the identity text says when it found no line.
void FinishIdentityText(const ParsedLog& log, std::vector<std::string>& text) {
  // Order matters: an empty session list replaces everything, including ban lines already found.
  if (text.empty())
    text.emplace_back(log.signed_log ? kSignedNoData : kNotInListPlayers);
  if (log.session_lines.empty()) text = {std::string(kNoListPlayers)};
}

// Everything but the parts that differ between the walk and the index.
struct Parts {
  IdentityValues values;
  KillCounts kills;
  SpecialCounts special;
  std::vector<std::string> identity_text;
};

PlayerDossier Assemble(const ParsedLog& log, std::string_view nick, Parts& p) {
  PlayerDossier d;
  d.nick = std::string(nick);
  d.session_id = p.values.session.Text();
  d.hash = p.values.hash.Text();
  d.ip = p.values.ip.Text();
  d.ping = PingText(p.values.pings);
  d.hashes = p.values.hashes;
  d.ips = p.values.ips;
  // Formats 3 and above show kills and deaths. The others show hits, always zero for format 0, and
  // no death count.
  if (log.kill_format >= 3) {
    d.first_counter_caption = "Убийств:";
    d.first_counter = std::to_string(p.kills.first);
    d.deaths = std::to_string(p.kills.deaths);
  } else {
    d.first_counter_caption = "Попаданий:";
    d.first_counter = std::to_string(log.kill_format == 0 ? 0 : p.kills.first);
    d.deaths = std::string(kNoData);
  }
  // Signed logs show none of the special counts.
  if (log.signed_log) {
    for (std::string* f :
         {&d.head_shots, &d.eye_shots, &d.knife_kills, &d.grenade_kills,
          &d.bleeding_deaths, &d.anomaly_deaths, &d.suicides}) {
      *f = std::string(kNoData);
    }
  } else {
    d.head_shots = std::to_string(p.special.head);
    d.eye_shots = std::to_string(p.special.eye);
    d.knife_kills = std::to_string(p.special.knife);
    d.grenade_kills = std::to_string(p.special.grenade);
    d.bleeding_deaths = std::to_string(p.special.bleeding);
    d.anomaly_deaths = std::to_string(p.special.anomaly);
    d.suicides = std::to_string(p.special.suicide);
  }
  d.identity_text = std::move(p.identity_text);
  // Finishing after the move keeps the placeholder rules in one place for both the dossier and
  // IdentityText.
  FinishIdentityText(log, d.identity_text);
  return d;
}

}  // namespace

// Runs the same session and ban steps as a dossier, without any counting.
std::vector<std::string> IdentityText(const ParsedLog& log,
                                      std::string_view nick) {
  std::vector<std::string> text;
  AddNamedSessionLines(log, nick, text);
  AddBanLines(log, nick, text);
  FinishIdentityText(log, text);
  return text;
}

PlayerDossier BuildDossier(const ParsedLog& log, std::string_view nick) {
  Parts p;
  for (std::string_view line : log.session_lines) {
    // The nick must be equal exactly. Lines are read in log order, and the change counts depend on
    // that order.
    if (SessionNick(line) == nick) p.values.Read(line);
  }
  p.kills = WalkKillLines(log, nick);
  for (std::string_view line : log.special_kill_lines)
    p.special.Read(line, nick);
  AddNamedSessionLines(log, nick, p.identity_text);
  AddBanLines(log, nick, p.identity_text);
  PlayerDossier d = Assemble(log, nick, p);
  d.matches = FindIdentityMatches(log, nick, d.hashes, d.ips);
  return d;
}

PlayerDossier BuildDossier(const ParsedLog& log, const PlayerIndex& index,
                           std::string_view nick) {
  Parts p;
  for (std::uint32_t i : index.SessionLinesOf(nick))
    p.values.Read(log.session_lines[i]);

  p.kills = IndexedKillCounts(log, index.kill_counter(), nick);

  // This is the nick up to its first blank, or the whole nick when it has none. The index returns
  // lines by that word, and Read then checks the full nick, which filters out a longer nick that
  // shares the word.
  std::string_view first_word = nick.substr(0, nick.find(' '));
  for (std::uint32_t i : index.SpecialLinesStartingWith(first_word)) {
    p.special.Read(log.special_kill_lines[i], nick);
  }

  // A null list means the index cannot answer for this nick, so the session lines are walked
  // instead.
  if (const std::vector<std::uint32_t>* named = index.NamedSessionLines(nick)) {
    for (std::uint32_t i : *named)
      p.identity_text.push_back(FromFirst(log.session_lines[i], "("));
  } else {
    AddNamedSessionLines(log, nick, p.identity_text);
  }
  AddBanLines(log, nick, p.identity_text);
  PlayerDossier d = Assemble(log, nick, p);
  d.matches = FindIdentityMatches(log, index, nick, d.hashes, d.ips);
  return d;
}

PlayerTally TallyPlayer(const ParsedLog& log, const KillCounter& counter,
                        std::string_view nick) {
  const KillCounts kills = IndexedKillCounts(log, counter, nick);
  PlayerTally t;
  // Format 0 never counts hits, and deaths count only from format 3 on, as in Assemble.
  t.first = log.kill_format == 0 ? 0 : kills.first;
  t.deaths = log.kill_format >= 3 ? kills.deaths : 0;
  // Ban lines are counted by the same rule as AddBanLines, one per matching line.
  ForEachBanLine(log, nick, [&t](std::string_view) { ++t.bans; });
  return t;
}

}  // namespace vigilog
