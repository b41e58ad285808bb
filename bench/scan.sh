#!/usr/bin/env bash
# Times `vigilog-cli --quiet --json scan` on the benchmark log and on the same
# log with ammunition keys unknown to the tables (every shot marked), in
# alternating runs, and prints the medians of wall time and processor time,
# the peak resident memory and the ratio of the two logs. With a second
# program in VIGILOG_BASE_CLI (an earlier build) it runs that one too, in the
# same rounds, and checks that both write the same bytes on both logs.
#   bench/scan.sh [OUT_DIR]   logs are made in OUT_DIR (default bench/out)
#   VIGILOG_BUILD_DIR         build folder (default: build)
#   VIGILOG_BENCH_RUNS        rounds (default 5)
#   VIGILOG_BASE_CLI          the vigilog-cli to compare with (optional)
# Needs /usr/bin/time (Debian package "time").
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VIGILOG_BUILD_DIR:-$here/build}
out=${1:-$here/bench/out}
runs=${VIGILOG_BENCH_RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cli=$build/bin/vigilog-cli
if [ ! -x "$cli" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target vigilog-cli genlog
fi
logs=("$out/bench_1g.log" "$out/bench_1g_unknown_ammo.log")
VIGILOG_BUILD_DIR=$build bash "$here/bench/make_log.sh" "${logs[0]}"
VIGILOG_BUILD_DIR=$build VIGILOG_BENCH_SHAPE=cs3-unknown-ammo bash "$here/bench/make_log.sh" "${logs[1]}"

# The shipped weapon tables, whatever the user's own folder holds.
mkdir -p "$work/config"
cp "$build"/bin/*.su "$work/config/"

programs=("$cli")
names=(new)
if [ -n "${VIGILOG_BASE_CLI:-}" ]; then
  programs=("$VIGILOG_BASE_CLI" "$cli")
  names=(base new)
fi

for l in "${logs[@]}"; do cat "$l" >/dev/null; done  # a warm page cache
echo "$(nproc) cores, $runs rounds; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < runs; round++)); do
  for li in 0 1; do
    for pi in "${!programs[@]}"; do
      /usr/bin/time -f '%e %U %S %M' -o "$work/t" \
        "${programs[$pi]}" --config-dir "$work/config" --quiet --json scan "${logs[$li]}" \
        >"$work/out.${names[$pi]}.$li"
      echo "${names[$pi]} $li $(cat "$work/t")" >>"$work/times"
    done
    if [ ${#programs[@]} -eq 2 ] && [ "$round" -eq 0 ]; then
      cmp "$work/out.base.$li" "$work/out.new.$li" && echo "same output of base and new on ${logs[$li]}"
    fi
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-6s %-34s %9s %9s %10s %7s\n' cli log "wall s" "cpu s" "peak MiB" marks
for name in "${names[@]}"; do
  declare -A wall
  for li in 0 1; do
    w=$(awk -v n="$name" -v l="$li" '$1 == n && $2 == l { print $3 }' "$work/times" | median)
    c=$(awk -v n="$name" -v l="$li" '$1 == n && $2 == l { print $4 + $5 }' "$work/times" | median)
    m=$(awk -v n="$name" -v l="$li" '$1 == n && $2 == l { print $6 / 1024 }' "$work/times" | median)
    k=$(awk '/^  "marks": \[$/ { f = 1; next } /^  \]/ { f = 0 } f { n++ } END { print n + 0 }' "$work/out.$name.$li")
    wall[$li]=$w
    printf '%-6s %-34s %9.2f %9.2f %10.0f %7s\n' "$name" "$(basename "${logs[$li]}")" "$w" "$c" "$m" "$k"
  done
  awk -v a="${wall[0]}" -v b="${wall[1]}" -v n="$name" \
    'BEGIN { printf "%-6s every shot marked / benchmark log: %.2f x (wall, medians)\n", n, b / a }'
  unset wall
done
