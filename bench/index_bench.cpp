// The identity index's questions on an index of 10 million rows (20,000 logs
// of 500 players each), made once by direct inserts of realistic rows: a
// population of regulars and casual players, one or two hashes each, IPs from
// a home subnet, clubs behind shared addresses, and some nick changes.
//   VIGILOG_BENCH_INDEX  the index file (default bench/out/index_10m.sqlite;
//                        made when missing, reused afterwards)
// `index_bench --print-samples` prints a nick, a hash and an IP of the index
// (for timing vigilog-cli seen with hyperfine) and exits.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "index/index_store.h"
#include "index/sqlite_db.h"
#include "index/seen.h"

namespace vigilog {
namespace {

constexpr int kLogs = 20000;
constexpr int kPerLog = 500;
constexpr int kPlayers = 400000;

struct Player {
  std::vector<std::string> nicks;
  std::vector<std::string> hashes;
  std::vector<std::string> ips;
};

std::string HexHash(std::mt19937_64& rng) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string h(32, '0');
  for (char& c : h) c = kHex[rng() & 15];
  return h;
}

std::string Ip(unsigned a, unsigned b, unsigned c, unsigned d) {
  return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) +
         "." + std::to_string(d);
}

std::vector<Player> Population() {
  static const char* kStems[] = {"Wolf",  "Raven", "Stalker", "Sniper", "Ghost",
                                 "Bandit", "Duty", "Svoboda", "Monolith", "Snork",
                                 "Вася",  "Клык", "Медведь", "Сидор", "Crow"};
  std::mt19937_64 rng(2026);
  std::vector<std::string> clubs;
  for (int i = 0; i < 2000; ++i)
    clubs.push_back(Ip(95, rng() % 256, rng() % 256, rng() % 254 + 1));
  std::vector<Player> players(kPlayers);
  for (int i = 0; i < kPlayers; ++i) {
    Player& p = players[i];
    const std::string base =
        std::string(kStems[rng() % std::size(kStems)]) + "_" + std::to_string(i);
    p.nicks.push_back(base);
    if (rng() % 5 == 0) p.nicks.push_back("[" + std::to_string(rng() % 90) + "]" + base);
    if (rng() % 20 == 0) p.nicks.push_back("x" + base + "x");
    p.hashes.push_back(HexHash(rng));
    if (rng() % 10 == 0) p.hashes.push_back(HexHash(rng));
    const unsigned a = 31 + rng() % 180, b = rng() % 256;
    for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k)
      p.ips.push_back(Ip(a, b, rng() % 256, rng() % 254 + 1));
    if (rng() % 20 == 0) p.ips.push_back(clubs[rng() % clubs.size()]);
  }
  return players;
}

// Regulars come back far more often than the rest: index = N * u^2, so
// player i is in about 10M / (2 sqrt(i N)) logs (2,500 for the first ones,
// 180 for player 2,000, 20 for player N / 3).
int PickPlayer(std::mt19937_64& rng) {
  const double u = std::uniform_real_distribution<double>(0, 1)(rng);
  return static_cast<int>(kPlayers * u * u) % kPlayers;
}

std::filesystem::path IndexPath() {
  if (const char* p = std::getenv("VIGILOG_BENCH_INDEX")) return p;
  return std::filesystem::path(VIGILOG_BENCH_OUT) / "index_10m.sqlite";
}

// Rows go straight into the index's tables (the schema comes from IndexStore)
// with the ids known here, a transaction per 1,000 logs: the same rows the
// indexer would write, made in minutes rather than hours.
void MakeIndex(const std::filesystem::path& path,
               const std::vector<Player>& players) {
  std::filesystem::create_directories(path.parent_path());
  {
    IndexStore store(path, IndexStore::Mode::kWrite);
    if (!store.Logs().empty()) return;  // made before (delete it to remake)
  }
  std::fprintf(stderr, "making %s\n", path.string().c_str());
  SqliteDb db(path, SqliteDb::Access::kReadWriteCreate);
  db.Exec("PRAGMA cache_size=-524288");
  db.Exec("BEGIN");
  Statement add_nick(db, "INSERT INTO nicks(id, value) VALUES(?1, ?2)");
  Statement add_hash(db, "INSERT INTO hashes(id, value) VALUES(?1, ?2)");
  Statement add_ip(db, "INSERT OR IGNORE INTO ips(value) VALUES(?1)");
  Statement ip_id(db, "SELECT id FROM ips WHERE value = ?1");
  // Ids of each player's values, in the player's order.
  struct Ids {
    std::vector<std::int64_t> nicks, hashes, ips;
  };
  std::vector<Ids> ids(players.size());
  std::int64_t next_nick = 0, next_hash = 0;
  for (std::size_t i = 0; i < players.size(); ++i) {
    for (const std::string& n : players[i].nicks) {
      add_nick.Bind(1, ++next_nick).Bind(2, n).Run();
      ids[i].nicks.push_back(next_nick);
    }
    for (const std::string& h : players[i].hashes) {
      add_hash.Bind(1, ++next_hash).Bind(2, h).Run();
      ids[i].hashes.push_back(next_hash);
    }
    for (const std::string& ip : players[i].ips) {
      add_ip.Bind(1, ip).Run();
      ip_id.Bind(1, ip);
      ip_id.Step();
      ids[i].ips.push_back(ip_id.Int(0));
      ip_id.Reset();
    }
  }
  Statement add_log(db,
                    "INSERT INTO logs(id, path, size, mtime_ns, modified) "
                    "VALUES(?1, ?2, ?3, ?4, ?5)");
  Statement add_sighting(db,
                         "INSERT INTO sightings(log_id, nick_id, hash_id, ip_id, "
                         "first_line, last_line, sessions) "
                         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  Statement add_player(db,
                       "INSERT OR REPLACE INTO players(log_id, nick_id, kills, "
                       "deaths, bans) VALUES(?1, ?2, ?3, ?4, ?5)");
  std::mt19937_64 rng(7);
  std::vector<char> taken(kPlayers, 0);
  std::vector<int> chosen;
  for (int log = 1; log <= kLogs; ++log) {
    add_log.Bind(1, log)
        .Bind(2, "/srv/logs/" + std::to_string(2025 + log / 10000) + "/server_" +
                     std::to_string(log) + ".log")
        .Bind(3, std::int64_t{100} << 20)
        .Bind(4, log)
        .Bind(5, 1700000000 + log * 3600LL)
        .Run();
    chosen.clear();
    while (static_cast<int>(chosen.size()) < kPerLog) {
      const int i = PickPlayer(rng);
      if (taken[i]) continue;
      taken[i] = 1;
      chosen.push_back(i);
      const Ids& p = ids[i];
      const std::int64_t nick = p.nicks[rng() % p.nicks.size()];
      const std::int64_t first = 20 + rng() % 500000;
      const std::int64_t sessions = 1 + rng() % 40;
      add_sighting.Bind(1, log)
          .Bind(2, nick)
          .Bind(3, p.hashes[rng() % p.hashes.size()])
          .Bind(4, p.ips[rng() % p.ips.size()])
          .Bind(5, first)
          .Bind(6, first + sessions * 900)
          .Bind(7, sessions)
          .Run();
      add_player.Bind(1, log)
          .Bind(2, nick)
          .Bind(3, static_cast<std::int64_t>(rng() % 60))
          .Bind(4, static_cast<std::int64_t>(rng() % 60))
          .Bind(5, static_cast<std::int64_t>(rng() % 50 == 0))
          .Run();
    }
    for (int i : chosen) taken[i] = 0;
    if (log % 1000 == 0) {
      db.Exec("COMMIT");
      db.Exec("BEGIN");
      std::fprintf(stderr, "  %d logs\n", log);
    }
  }
  db.Exec("COMMIT");
}

const std::vector<Player>& Players() {
  static const std::vector<Player> players = Population();
  return players;
}

IndexStore& Store() {
  static IndexStore* store = [] {
    MakeIndex(IndexPath(), Players());
    return new IndexStore(IndexPath(), IndexStore::Mode::kRead);
  }();
  return *store;
}

// A regular (about 180 logs) or a casual player (about 20), by the argument.
const Player& Sample(int regular) {
  return Players()[regular ? 2000 : kPlayers / 3];
}

void BM_SeenNick(benchmark::State& state) {
  IndexStore& store = Store();
  const Player& p = Sample(state.range(1));
  std::size_t found = 0;
  for (auto _ : state) {
    found = FindSeen(store, {SeenKind::kNick, p.nicks[0],
                             static_cast<int>(state.range(0))})
                .size();
  }
  state.counters["nicks"] = static_cast<double>(found);
}
BENCHMARK(BM_SeenNick)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_SeenHash(benchmark::State& state) {
  IndexStore& store = Store();
  const Player& p = Sample(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(FindSeen(store, {SeenKind::kHash, p.hashes[0], 1}));
}
BENCHMARK(BM_SeenHash)->Unit(benchmark::kMillisecond);

void BM_SeenIp(benchmark::State& state) {
  IndexStore& store = Store();
  const Player& p = Sample(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(FindSeen(store, {SeenKind::kIp, p.ips[0], 1}));
}
BENCHMARK(BM_SeenIp)->Unit(benchmark::kMillisecond);

// The dossier's "В других логах" for one player.
void BM_OtherNicks(benchmark::State& state) {
  IndexStore& store = Store();
  const Player& p = Sample(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        FindOtherNicks(store, p.nicks[0], p.hashes, p.ips, "/srv/logs/x.log"));
  }
}
BENCHMARK(BM_OtherNicks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vigilog

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--print-samples") == 0) {
    vigilog::Store();
    const auto& p = vigilog::Sample(1);
    std::printf("%s\n%s\n%s\n", p.nicks[0].c_str(), p.hashes[0].c_str(),
                p.ips[0].c_str());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
