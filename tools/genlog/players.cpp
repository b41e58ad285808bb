// Nicks and identities of generated players.
#include "players.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace genlog {
namespace {

constexpr std::string_view kLatin[] = {
    "Raven", "Wolf", "Ghost", "Strelok", "Hunter", "Viper", "Shadow", "Sniper", "Doc",
    "Monolith", "Bandit", "Freedom", "Duty", "Scar", "Fang", "Sultan", "Hog", "Bear",
    "Lynx", "Crow", "Tiger", "Nomad", "Rookie", "Stalker", "Blaze", "Storm", "Reaper",
    "Kolyan", "Vasya", "Petrovich", "Zombie", "Snork", "Chimera", "Burer", "Pilot"};
constexpr std::string_view kCyrillic[] = {
    "Сталкер", "Меченый", "Волк", "Шрам", "Дегтярёв", "Бандит", "Долговец", "Свободовец",
    "Снайпер", "Призрак", "Клык", "Сидорович", "Лис", "Медведь", "Ворон", "Кабан",
    "Монолитовец", "Новичок", "Дядя_Ваня", "Химера"};
constexpr std::string_view kClans[] = {"[DUTY]", "[FREE]", "[MNLT]", "[KGB]", "[ST]", "[Клан]",
                                       "<FOX>", "(RU)", "{SWAT}", "[NoName]"};
constexpr std::string_view kSuffixes[] = {"_77", "_2008", "-X", "_pro", "666", "_rus", "_UA",
                                          ".exe", "^_^", "_1", "__", "xXx"};
// Whole nicks that stand where a console marker could: the grammar keeps the
// marker in front of "killed by" or of a bracketed weapon, since it is a nick.
constexpr std::string_view kMarkerNicks[] = {"-", "&", "#", "="};

}  // namespace

std::string PlayerPool::NewNick() {
  // The first players of every log cover each style of nick, so that even a
  // small log holds a clan tag, Cyrillic, a marker-like nick and a case twin.
  static constexpr std::uint32_t kFirstStyles[] = {50, 10, 0, 50, 3, 20};
  for (;;) {
    std::string nick;
    const std::uint32_t style =
        players_.size() < std::size(kFirstStyles) ? kFirstStyles[players_.size()] : rng_.Below(100);
    if (style < 2) {
      nick = kMarkerNicks[rng_.Below(4)];
    } else if (style < 5 && !players_.empty()) {
      // A case twin of a known nick: a different player for the list.
      const bool first = players_.size() < std::size(kFirstStyles);
      nick = players_[first ? 0 : rng_.Below(static_cast<std::uint32_t>(players_.size()))].nick;
      bool changed = false;
      for (char& c : nick) {
        if (std::isupper(static_cast<unsigned char>(c))) {
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          changed = true;
        } else if (std::islower(static_cast<unsigned char>(c)) && !changed) {
          c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          changed = true;
        }
      }
    } else if (style < 30) {
      nick = kCyrillic[rng_.Below(std::size(kCyrillic))];
    } else {
      nick = kLatin[rng_.Below(std::size(kLatin))];
    }
    if (style >= 5) {
      const std::uint32_t adorn = players_.size() == 1 ? 0 : rng_.Below(10);
      if (adorn < 2) nick = std::string(kClans[rng_.Below(std::size(kClans))]) + nick;
      if (adorn >= 2 && adorn < 6) nick += kSuffixes[rng_.Below(std::size(kSuffixes))];
      if (adorn == 6) nick += std::to_string(rng_.Below(1000));
    }
    // Past the first few hundred players the plain names run out: a number
    // keeps every nick unique, as a busy server's history is.
    if (nicks_.count(nick) && nick.size() > 1) nick += std::to_string(rng_.Below(100000));
    if (nicks_.insert(nick).second) return nick;
  }
}

std::string PlayerPool::NewHash() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hash(32, '0');
  for (int half = 0; half < 2; ++half) {
    std::uint64_t bits = rng_.Next();
    for (int i = 0; i < 16; ++i, bits >>= 4) hash[half * 16 + i] = kHex[bits & 15];
  }
  return hash;
}

std::string PlayerPool::NewIp() {
  static constexpr int kFirst[] = {31, 37, 46, 77, 78, 79, 85, 91, 93, 95, 109, 176, 178, 188, 192, 213};
  const int first = kFirst[rng_.Below(std::size(kFirst))];
  return std::to_string(first) + "." + std::to_string(rng_.Below(256)) + "." +
         std::to_string(rng_.Below(256)) + "." + std::to_string(1 + rng_.Below(254));
}

int PlayerPool::Create() {
  Player p;
  p.nick = NewNick();
  const std::uint32_t kind = rng_.Below(100);
  if (kind < 6 && !players_.empty()) {
    // The same person under another nick: same hash, often the same address.
    const Player& known = players_[rng_.Below(static_cast<std::uint32_t>(players_.size()))];
    p.hash = known.hash;
    p.ip = rng_.Chance(0.6) ? known.ip : NewIp();
  } else if (kind < 9 && !players_.empty()) {
    // A flatmate: another person behind the same address.
    p.hash = NewHash();
    p.ip = players_[rng_.Below(static_cast<std::uint32_t>(players_.size()))].ip;
  } else {
    p.hash = NewHash();
    p.ip = NewIp();
  }
  p.ping = rng_.Chance(0.05) ? rng_.Between(150, 1500) : rng_.Between(15, 120);
  players_.push_back(std::move(p));
  return static_cast<int>(players_.size()) - 1;
}

void PlayerPool::Connect(int index) {
  Player& p = at(index);
  if (p.online) return;
  p.online = true;
  p.session_id = next_session_++;
  // A returning player now and then comes from another address.
  if (rng_.Chance(0.05)) p.ip = NewIp();
  online_.push_back(index);
}

void PlayerPool::Disconnect(int index) {
  Player& p = at(index);
  if (!p.online) return;
  p.online = false;
  p.session_id = 0;
  online_.erase(std::find(online_.begin(), online_.end(), index));
}

int PlayerPool::RandomOnline(int other) {
  if (online_.empty() || (online_.size() == 1 && online_[0] == other)) return -1;
  for (;;) {
    const int pick = online_[rng_.Below(static_cast<std::uint32_t>(online_.size()))];
    if (pick != other) return pick;
  }
}

int PlayerPool::RandomOffline() {
  const std::size_t offline = players_.size() - online_.size();
  if (offline == 0) return -1;
  for (;;) {
    const int pick = static_cast<int>(rng_.Below(static_cast<std::uint32_t>(players_.size())));
    if (!players_[static_cast<std::size_t>(pick)].online) return pick;
  }
}

}  // namespace genlog
