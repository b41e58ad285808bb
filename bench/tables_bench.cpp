// Weapon-table lookups through the cached store (the per-shot cost of the
// shot analysis) and the parse and save costs behind them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "tables/table_store.h"
#include "tables/weapon_table.h"

namespace {

namespace fs = std::filesystem;

// The shipped tables beside the benchmark (the build copies them there).
fs::path ShippedDir() { return vigilog::ExecutableDir(); }

// One Get (a stat of the unchanged file) and two limit lookups: what a
// FragTable row costs when it asks the store each time.
void BM_GetAndLookUp(benchmark::State& state) {
  const vigilog::TableStore store(ShippedDir());
  for (auto _ : state) {
    auto table = store.Get(vigilog::Edition::kCoP);
    benchmark::DoNotOptimize(table->HitPowerLimit("mp_wpn_ak74", "0.50", ""));
    benchmark::DoNotOptimize(table->HitImpulseLimit("mp_wpn_ak74", "0.50", "0"));
  }
}
BENCHMARK(BM_GetAndLookUp);

// Lookups on a table already in hand: a table build calls Get once.
void BM_LookUpOnly(benchmark::State& state) {
  const vigilog::TableStore store(ShippedDir());
  auto table = store.Get(vigilog::Edition::kCoP);
  for (auto _ : state) {
    benchmark::DoNotOptimize(table->HitPowerLimit("mp_wpn_ak74", "0.50", ""));
    benchmark::DoNotOptimize(table->HitImpulseLimit("mp_wpn_ak74", "0.50", "0"));
  }
}
BENCHMARK(BM_LookUpOnly);

void BM_ParseShippedTable(benchmark::State& state) {
  const std::string bytes = *vigilog::ReadWholeFile(ShippedDir() / "SCoPu.su");
  for (auto _ : state) benchmark::DoNotOptimize(vigilog::ParseWeaponTableFile(bytes));
}
BENCHMARK(BM_ParseShippedTable);

// Load and save of all three tables when nothing changed (no file is written).
void BM_LoadSaveAllTables(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("vigilog-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* f : {"SSoCu.su", "SCSu.su", "SCoPu.su"}) {
    fs::copy_file(ShippedDir() / f, dir / f, fs::copy_options::overwrite_existing);
  }
  for (auto _ : state) vigilog::SaveWeaponTables(dir, vigilog::LoadWeaponTables(dir));
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadSaveAllTables)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
