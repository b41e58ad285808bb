#!/usr/bin/env bash
# Builds the libFuzzer target of the log reading (clang 14, AddressSanitizer,
# UndefinedBehaviorSanitizer) and, with "run", fuzzes it:
#   fuzz/build.sh                 build only (into build-fuzz/)
#   fuzz/build.sh run [SECONDS]   build, seed a corpus with genlog, fuzz (default 300 s)
#   VIGILOG_FUZZ_DIR              build folder (default: build-fuzz)
# Findings are written as crash-*/leak-*/timeout-* files in fuzz-out/;
# replay one with: build-fuzz/log_fuzzer fuzz-out/crash-<id>
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VIGILOG_FUZZ_DIR:-$here/build-fuzz}
cxx=$(command -v clang++-14 || command -v clang++)

cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" --target log_fuzzer genlog

[ "${1:-}" = run ] || exit 0
seconds=${2:-300}
corpus=$build/corpus
out=$here/fuzz-out
mkdir -p "$corpus" "$out"
# Seeds: small generated logs of every dialect, edition and encoding.
genlog=$build/bin/genlog
seed=1
for dialect in 1 2 3 4 5; do
  for enc in cp1251 utf8 utf8-bom utf16le utf16be; do
    "$genlog" -o "$corpus/seed_${dialect}_${enc}.log" --lines 60 --dialect "$dialect" --encoding "$enc" \
      --eol mixed --seed $((seed++)) --signed
  done
done
"$genlog" -o "$corpus/seed_none.log" --lines 40 --edition none --eol cr --seed 99
printf -- '----- BEGIN STALKER LOG \\2026-01-02 03:04:05.678\r\n' | cat - "$corpus/seed_3_cp1251.log" >"$corpus/seed_signed.log"

cd "$out"
"$build/log_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=30 -rss_limit_mb=4096 \
  -dict="$here/fuzz/log.dict" -print_final_stats=1 "$corpus"
