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

void MakeIndex(const std::filesystem::path& path,
               const std::vector<Player>& players) {
  std::filesystem::create_directories(path.parent_path());
  IndexStore store(path, IndexStore::Mode::kWrite);
  const int have = static_cast<int>(store.Logs().size());
  if (have >= kLogs) return;
  std::fprintf(stderr, "making %s: %d of %d logs there\n",
               path.string().c_str(), have, kLogs);
  store.BeginRun(5000);
  std::mt19937_64 rng(7);
  for (int log = 0; log < kLogs; ++log) {
    LogIdentities ids;
    std::vector<char> taken(kPlayers, 0);
    while (static_cast<int>(ids.sightings.size()) < kPerLog) {
      const int i = PickPlayer(rng);
      if (taken[i]) continue;
      taken[i] = 1;
      const Player& p = players[i];
      const std::string& nick = p.nicks[rng() % p.nicks.size()];
      const std::uint64_t first = 20 + rng() % 500000;
      const std::uint32_t sessions = 1 + rng() % 40;
      ids.sightings.push_back({nick, p.hashes[rng() % p.hashes.size()],
                               p.ips[rng() % p.ips.size()], first,
                               first + sessions * 900, sessions});
      ids.players.push_back({nick, static_cast<std::uint32_t>(rng() % 60),
                             static_cast<std::uint32_t>(rng() % 60),
                             static_cast<std::uint32_t>(rng() % 50 == 0)});
    }
    if (log < have) continue;  // same rows as the run that made them
    store.PutLog({0, "/srv/logs/" + std::to_string(2025 + log / 10000) + "/server_" +
                         std::to_string(log) + ".log",
                  100u << 20, log, 1700000000 + log * 3600LL},
                 ids);
    if (log % 1000 == 999) std::fprintf(stderr, "  %d logs\n", log + 1);
  }
  store.EndRun();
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
