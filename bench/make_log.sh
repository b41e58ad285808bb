#!/usr/bin/env bash
# Makes the benchmark log: 1 GiB of a Clear Sky server log with dialect-3 kill
# lines, Windows-1251, CR LF (about 14 million lines, a third of them kill
# lines), at the path given (default bench/out/bench_1g.log). A file already
# there is reused; delete it to make a new one.
#   VIGILOG_BUILD_DIR  build folder holding bin/genlog (default: build)
#   VIGILOG_BENCH_SIZE size of a new log (default 1G)
#   VIGILOG_BENCH_SHAPE cs3 (default, as above); cs3-unknown-ammo: the same log
#                      with piercing keys no shipped table holds, so that every
#                      shot is unknown ammunition and marked by the scan (a
#                      modded server); cop5: a Call of Pripyat log with
#                      dialect-5 kill lines, UTF-8 with a mark, LF ends
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VIGILOG_BUILD_DIR:-$here/build}
out=${1:-$here/bench/out/bench_1g.log}
size=${VIGILOG_BENCH_SIZE:-1G}
shape=${VIGILOG_BENCH_SHAPE:-cs3}
case "$shape" in
  cs3) shape_args=(--edition cs --dialect 3 --encoding cp1251 --eol crlf --seed 2026) ;;
  cs3-unknown-ammo) shape_args=(--edition cs --dialect 3 --encoding cp1251 --eol crlf --seed 2026 --unknown-ammo) ;;
  cop5) shape_args=(--edition cop --dialect 5 --encoding utf8-bom --eol lf --seed 7) ;;
  *) echo "VIGILOG_BENCH_SHAPE: cs3, cs3-unknown-ammo or cop5" >&2; exit 2 ;;
esac

if [ -s "$out" ]; then
  echo "benchmark log: $out (reused, $(stat -c %s "$out") bytes)"
  exit 0
fi

genlog=$build/bin/genlog
if [ ! -x "$genlog" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target genlog
fi

mkdir -p "$(dirname "$out")"
# Written beside the target and renamed, so that an interrupted run never
# leaves a short log that a later run would take for the real one.
tmp="$out.part.$$"
trap 'rm -f "$tmp"' EXIT
start=$(date +%s.%N)
"$genlog" -o "$tmp" "${shape_args[@]}" --bytes "$size"
mv "$tmp" "$out"
trap - EXIT
end=$(date +%s.%N)
awk -v f="$out" -v b="$(stat -c %s "$out")" -v s="$start" -v e="$end" \
  'BEGIN { printf "benchmark log: %s (%s bytes, written in %.1f s)\n", f, b, e - s }'
