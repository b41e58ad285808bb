// Line shapes of a dedicated server's console log and of its kill-logging add-on.
#include "lines.h"

#include <charconv>
#include <string_view>

namespace genlog {
namespace {

// Console markers a server puts in front of its add-on's lines. A compound
// marker is only ever "# srv: " followed by one marker, as the console writes it.
constexpr const char* kMarkers[] = {"", "- ", "# ", "= ", "& ", "# srv: # ", "# srv: = ", "# srv: # - "};

constexpr const char* kLevels[] = {"mp_agroprom", "mp_darkvalley", "mp_lost_village", "mp_pool",
                                   "mp_railroad",  "mp_rostok",     "mp_factory",      "mp_workshop",
                                   "mp_military_1", "mp_bath",      "mp_atp",          "mp_limansk"};

// "#" stands for a small number, "$" for a large one.
constexpr std::string_view kEngine[] = {
    "* MEMORY USAGE: $ K",
    "* [win32]: free[$ K], reserved[$ K], committed[$ K]",
    "* [x-ray]: economy: strings[# K], smem[# K]",
    "* phase time: # ms",
    "* phase cmem: $ K",
    "! Can't find game object for ID [#]",
    "* Artefact spawned at rpoint #",
    "* Bandwidth: # bytes/sec",
    "! Unknown command: sv_gamespy",
    "* GameSpy: Server is ready",
    "! Player update queue full, dropping # packets",
};

constexpr std::string_view kChat[] = {
    "всем привет",
    "gg",
    "кто на базу?",
    "ахах",
    "ну ты и читер",
    "админ, кикни его, у него вх",
    "лол",
    "где аптечки?",
    "go go go",
    "сорри, случайно",
    "не стреляй, свои!",
    "а смысл : он всё равно кемперит",
    "ща вернусь",
    "карта норм",
    "ok",
    "спасибо за игру",
    "давай на ножах",
    "у кого свд?",
    "кто с ТС?",
    "nice shot",
};

constexpr const char* kChatMarkers[] = {"~ Чат: ", "- Чат: ", "@ Чат: "};

constexpr std::string_view kBlockReasons[] = {"chat flood", "speed hack", "spam", "bad nick",
                                              "wallhack", "team killing"};
constexpr std::string_view kAdmins[] = {"Admin", "server", "Admin_Kot", "Moderator"};

// Victims that are level objects, not players: a line with one of these is
// never a kill line, whatever else it holds.
constexpr std::string_view kObjects[] = {
    "meshes\\brkbl#17.ogf", "[breakable_object]", "mp_lv_rad_zone_03",
    "level_prefix_mp_actor", "physic_destroyable_object"};

void Put(std::string& out, int value) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

}  // namespace

struct LineMaker::Shot {
  std::string_view weapon;  // as the logger writes it
  std::string hit;
  std::string ap;
  std::string impulse;
  std::string distance;
  int ht;
  int bt;
};

LineMaker::LineMaker(const GenOptions& options, Rng& rng, PlayerPool& pool)
    : options_(options), rng_(rng), pool_(pool), facts_(FactsOf(options.edition)) {
  switch (options.edition) {
    case Edition::kSoc:
      session_style_ = 0;
      break;
    case Edition::kCop:
      session_style_ = 2;
      break;
    default:
      session_style_ = 1;
      break;
  }
  // One server writes most of its add-on's lines with one marker.
  static constexpr const char* kMain[] = {"", "- ", "# srv: # ", "- "};
  main_marker_ = rng_.Pick(kMain);
}

void LineMaker::Number(std::string& out, double value, int decimals) {
  // Cut, never round, so that a value drawn under a limit stays under it.
  static constexpr long long kScale[] = {1, 10, 100, 1000, 10000};
  const long long scaled = static_cast<long long>(value * static_cast<double>(kScale[decimals]));
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, scaled / kScale[decimals]);
  out.append(buf, end);
  out.push_back('.');
  long long frac = scaled % kScale[decimals];
  for (int d = decimals - 1; d >= 0; --d) {
    out.push_back(static_cast<char>('0' + (frac / kScale[d]) % 10));
  }
}

const char* LineMaker::RandomMarker() {
  if (rng_.Chance(0.8)) return main_marker_;
  return rng_.Pick(kMarkers);
}

LineMaker::Shot LineMaker::MakeShot() {
  Shot shot;
  const std::uint32_t roll = rng_.Below(100);
  WeaponKind want = roll < 4 ? WeaponKind::kKnife : roll < 7 ? WeaponKind::kGrenade : WeaponKind::kBullet;
  const WeaponFact* weapon = nullptr;
  for (;;) {
    weapon = &facts_.weapons[rng_.Below(static_cast<std::uint32_t>(facts_.weapons.size()))];
    if (weapon->kind == want || (want == WeaponKind::kBullet && weapon->kind == WeaponKind::kShotgun)) break;
  }
  const AmmoFact& ammo =
      facts_.ammo[static_cast<std::size_t>(weapon->first_ammo) + rng_.Below(static_cast<std::uint32_t>(weapon->ammo_count))];
  // Grenades are named by their object, which the logger writes without "mp_".
  shot.weapon = weapon->section;
  if (weapon->kind == WeaponKind::kGrenade && shot.weapon.starts_with("mp_")) shot.weapon.remove_prefix(3);

  // Which value (if any) of this shot goes above the weapon's limits.
  int suspect = -1;
  if (weapon->kind != WeaponKind::kGrenade && rng_.Chance(options_.suspect_share)) suspect = static_cast<int>(rng_.Below(4));

  const int decimals = rng_.Chance(0.8) ? 2 : 3;
  const bool buckshot = std::string_view(ammo.ammo).find("buck") != std::string_view::npos;
  if (buckshot && rng_.Chance(0.7)) {
    Put(shot.hit, rng_.Between(2, 12));
    shot.hit.push_back('+');
  } else if (suspect == 3) {
    // Several bullets counted as one hit: a composite cartridge.
    Put(shot.hit, rng_.Between(2, 5));
    shot.hit.push_back('+');
  }
  double hit = ammo.hit_limit * rng_.Uniform(0.3, 1.0);
  if (suspect == 0) hit = ammo.hit_limit * rng_.Uniform(1.15, 2.5) + 0.01;
  Number(shot.hit, hit, decimals);

  shot.ap = ammo.k_ap;
  if (suspect == 1) {
    // A piercing value that no ammunition of this weapon has.
    static constexpr std::string_view kOdd[] = {"0.99", "1.50", "2.00", "0.97", "3.00"};
    shot.ap = kOdd[rng_.Below(5)];
  }
  // A third decimal: the tables key their ammunition by two, so a modded
  // server's cartridges are unknown to them. No draw of the generator
  // changes, so the log keeps the shape of the one without the option.
  if (options_.unknown_ammo) shot.ap.push_back('7');

  double impulse = ammo.impulse_limit * rng_.Uniform(0.5, 1.0);
  if (suspect == 2) impulse = ammo.impulse_limit * rng_.Uniform(1.3, 4.0) + 0.01;
  Number(shot.impulse, impulse, 2);
  Number(shot.distance, weapon->kind == WeaponKind::kKnife ? rng_.Uniform(0.3, 2.0) : rng_.Uniform(1.0, 140.0), 2);
  shot.ht = rng_.Between(0, 9);
  shot.bt = rng_.Between(0, 22);
  return shot;
}

void LineMaker::BuildLine(std::string& out, int build) {
  static constexpr const char* kDates[] = {"Nov 21 2007", "Aug 14 2008", "Sep  3 2009", "Apr 14 2010"};
  out += "'xrCore' build ";
  Put(out, build);
  out += ", ";
  out += build == 3312 ? kDates[0] : build == 3795 ? kDates[1] : build == 3967 ? kDates[3] : kDates[2];
}

void LineMaker::EngineLine(std::string& out) {
  // Numbers vary as in real status lines.
  const std::string_view shape = kEngine[rng_.Below(std::size(kEngine))];
  for (char c : shape) {
    if (c == '#') {
      Put(out, rng_.Between(1, 4000));
    } else if (c == '$') {
      Put(out, rng_.Between(150000, 2400000));
    } else {
      out.push_back(c);
    }
  }
}

const char* LineMaker::RandomLevel() { return rng_.Pick(kLevels); }

void LineMaker::LevelLoadLine(std::string& out, int step, const char* level) {
  switch (step) {
    case 0:
      out += "* Loading level: ";
      out += level;
      break;
    case 1:
      out += "Loading objects...";
      break;
    case 2:
      out += "* Level loaded in ";
      Number(out, rng_.Uniform(1.5, 9.0), 3);
      out += " sec";
      break;
    default:
      out += "* Creating new game...";
      break;
  }
}

void LineMaker::Connect(std::string& out, int player) {
  out += "- ";
  out += pool_.at(player).nick;
  out += " connected";
}

void LineMaker::Disconnect(std::string& out, int player) {
  out += "- ";
  out += pool_.at(player).nick;
  out += " disconnected";
}

void LineMaker::Kill(std::string& out, int dialect, int killer, int victim, const char* marker) {
  const Shot shot = MakeShot();
  const std::string& k = pool_.at(killer).nick;
  const std::string& v = pool_.at(victim).nick;
  out += marker ? marker : RandomMarker();
  switch (dialect) {
    case 1:
    case 2:
      out += k;
      out += " [";
      out += shot.weapon;
      out += "] ";
      out += v;
      if (dialect == 1) {
        out += " HT ";
        Put(out, shot.ht);
      }
      out += " HP ";
      out += shot.hit;
      if (dialect == 1) {
        out += " BT ";
        Put(out, shot.bt);
        out += " HIM ";
        out += shot.impulse;
      } else {
        out += " DIST ";
        out += shot.distance;
      }
      out += " K_AP ";
      out += shot.ap;
      break;
    default:
      out += v;
      out += " killed by ";
      out += k;
      out += " from ";
      out += shot.weapon;
      out += " HT=";
      Put(out, shot.ht);
      if (dialect == 3) {
        out += " BT=";
        Put(out, shot.bt);
      }
      out += " HIT=";
      out += shot.hit;
      out += " AP=";
      out += shot.ap;
      if (dialect == 5) {
        out += " DST=";
        out += shot.distance;
      } else {
        out += " HIM=";
        out += shot.impulse;
        // The killer's identity at the end, where it cuts no field of the line.
        if (options_.signed_tokens) {
          out += " [hash:";
          out += pool_.at(killer).hash;
          out += "]";
        }
      }
      break;
  }
}

void LineMaker::ExcludedObjectKill(std::string& out, int dialect, int killer) {
  const Shot shot = MakeShot();
  const std::string_view object = kObjects[rng_.Below(std::size(kObjects))];
  out += main_marker_;
  if (dialect <= 2) {
    out += pool_.at(killer).nick;
    out += " [";
    out += shot.weapon;
    out += "] ";
    out += object;
    out += " HP ";
    out += shot.hit;
    out += " K_AP ";
    out += shot.ap;
    return;
  }
  out += object;
  out += " killed by ";
  out += pool_.at(killer).nick;
  out += " from ";
  out += shot.weapon;
  out += " HT=";
  Put(out, shot.ht);
  out += " HIT=";
  out += shot.hit;
  out += " AP=";
  out += shot.ap;
  out += dialect == 5 ? " DST=" : " HIM=";
  out += dialect == 5 ? shot.distance : shot.impulse;
}

void LineMaker::Special(std::string& out, SpecialKill kind, int killer, int victim) {
  // The line begins with the player it counts for: the killer for head, eye,
  // knife and grenade kills, the dead player for the other kinds.
  const std::string& k = pool_.at(killer).nick;
  const std::string& v = pool_.at(victim).nick;
  switch (kind) {
    case SpecialKill::kHead:
      out += k + " killed " + v + " в голову";
      break;
    case SpecialKill::kSuicide:
      out += v + (rng_.Chance(0.5) ? " killed himself" : " killed himself от Граната Ф1");
      break;
    case SpecialKill::kEye:
      out += k + " killed " + v + " with_eyeshot";
      break;
    case SpecialKill::kKnife:
      out += k + " killed " + v + " от Нож";
      break;
    case SpecialKill::kKnifeJoined:
      out += k + " отНож " + v;
      break;
    case SpecialKill::kGrenade:
      out += k + " killed " + v + (rng_.Chance(0.7) ? " от Граната Ф1" : " от Граната РГД-5");
      break;
    case SpecialKill::kBleeding:
      out += v + " died from bleeding";
      break;
    case SpecialKill::kAnomaly:
      out += v + " killed by anomaly";
      break;
    case SpecialKill::kRadiation:
      out += v + " killed by radiation";
      break;
  }
}

void LineMaker::ListPlayersCommand(std::string& out) { out += "- sv_listplayers"; }

void LineMaker::Session(std::string& out, int player) {
  const Player& p = pool_.at(player);
  int ping = p.ping + rng_.Between(-10, 25);
  if (ping < 0 || rng_.Chance(0.02)) ping = 0;  // a player still loading answers 0
  switch (session_style_) {
    case 0:
      out += "- (name: " + p.nick + "), (session id: ";
      Put(out, p.session_id);
      out += "), (hash: " + p.hash + "), (ip: " + p.ip + "), (ping: ";
      Put(out, ping);
      out += ")";
      break;
    case 1:
      out += "- (player session id : ";
      Put(out, p.session_id);
      out += "), (name : " + p.nick + "), (hash : " + p.hash + "), (ip: " + p.ip + "), (ping: ";
      Put(out, ping);
      out += ")";
      break;
    default:
      out += "- (name: " + p.nick + "), (session_id: ";
      Put(out, p.session_id);
      out += "), (hash: " + p.hash + "), (ip: " + p.ip + "), (ping: ";
      Put(out, ping);
      out += ")";
      break;
  }
}

void LineMaker::Chat(std::string& out, int player) {
  out += kChatMarkers[rng_.Below(3)];
  out += pool_.at(player).nick;
  out += " : ";
  out += kChat[rng_.Below(std::size(kChat))];
}

void LineMaker::Blocked(std::string& out, int player) {
  out += "- Client [" + pool_.at(player).nick + "] blocked for ";
  out += kBlockReasons[rng_.Below(std::size(kBlockReasons))];
  out += " (ip " + pool_.at(player).ip + ")";
}

void LineMaker::Banned(std::string& out, int player, bool also_blocked) {
  out += "- Client [" + pool_.at(player).nick + "]";
  out += also_blocked ? " blocked and banned by " : " banned by ";
  out += kAdmins[rng_.Below(std::size(kAdmins))];
  out += " for ";
  Put(out, rng_.Pick({15, 60, 1440, 10080}));
  out += " min";
}

}  // namespace genlog
