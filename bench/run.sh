#!/usr/bin/env bash
# Times, in one run on the same 1 GiB log: the loading pass (vigilog-cli --quiet
# info), wc -l, and a five-pattern fixed-string grep; then runs every Google
# Benchmark program of bench/ that is built. Prints mean and min wall time,
# processor time, peak resident memory, and the ratios to the grep's time and
# to the file's size.
#   bench/run.sh [LOG]        LOG defaults to bench/out/bench_1g.log (made by make_log.sh)
#   VIGILOG_BUILD_DIR         build folder (default: build)
#   VIGILOG_BENCH_RUNS        timed runs per command (default 5)
# Needs /usr/bin/time (Debian package "time"); uses hyperfine when present.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VIGILOG_BUILD_DIR:-$here/build}
log=${1:-$here/bench/out/bench_1g.log}
runs=${VIGILOG_BENCH_RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -x /usr/bin/time ]; then
  echo "bench/run.sh needs /usr/bin/time for peak memory: apt-get install time" >&2
  exit 2
fi

cli=$build/bin/vigilog-cli
if [ ! -x "$cli" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target vigilog-cli genlog
fi
VIGILOG_BUILD_DIR=$build bash "$here/bench/make_log.sh" "$log"

# The grep's patterns, "Чат" as its Windows-1251 bytes, as the log holds it.
printf 'killed by\nconnected\nHIT=\n\xd7\xe0\xf2\nblocked\n' >"$work/patterns"

names=("vigilog-cli info --quiet" "wc -l" "grep -c -F (5 patterns)")
# Command lines with their paths quoted, for eval and for hyperfine's own splitting.
q_log=$(printf %q "$log")
cmds=("$(printf %q "$cli") --quiet info $q_log"
      "wc -l $q_log"
      "env LC_ALL=C grep -c -F -f $(printf %q "$work/patterns") $q_log")

echo "log: $log ($(stat -c %s "$log") bytes, $(wc -l <"$log") lines); $(nproc) cores; $runs runs each"
for cmd in "${cmds[@]}"; do
  printf '  %s -> ' "$cmd"
  eval "$cmd" | tail -c 200 | tr '\n' ' '
  echo
done
cat "$log" >/dev/null  # every command starts from a warm page cache

# mean and min wall seconds of one command, "mean min"
time_command() {
  if command -v hyperfine >/dev/null; then
    # Output through a pipe: GNU grep stops at its first match when it sees
    # that its output is /dev/null, even with -c.
    hyperfine -N --output=pipe --warmup 1 --runs "$runs" --export-csv "$work/t.csv" -- "$1" >/dev/null 2>&1 || return 1
    awk -F, 'NR == 2 { printf "%.3f %.3f\n", $2, $7 }' "$work/t.csv"
  else
    local i
    for ((i = 0; i < runs; i++)); do
      eval "/usr/bin/time -f %e -o $(printf %q "$work/t") $1" >"$work/out" || return 1
      cat "$work/t"
    done | awk '{ s += $1; if (NR == 1 || $1 < m) m = $1 } END { printf "%.3f %.3f\n", s / NR, m }'
  fi
}

declare -a means mins rss cpu
for i in "${!cmds[@]}"; do
  read -r mean min < <(time_command "${cmds[$i]}") || { echo "failed: ${cmds[$i]}" >&2; exit 1; }
  eval "/usr/bin/time -f '%M %U %S' -o $(printf %q "$work/m") ${cmds[$i]}" >"$work/out"
  means[$i]=$mean
  mins[$i]=$min
  rss[$i]=$(awk '{ printf "%.0f", $1 / 1024 }' "$work/m")
  # Processor time (user + system, all threads): on a busy machine it shows
  # the work done where wall time shows mostly the wait for a core.
  cpu[$i]=$(awk '{ printf "%.2f", $2 + $3 }' "$work/m")
done

file_mib=$(awk -v b="$(stat -c %s "$log")" 'BEGIN { printf "%.0f", b / 1048576 }')
grep_mean=${means[2]}
echo
printf '%-28s %9s %9s %9s %10s %9s %9s\n' command "mean s" "min s" "cpu s" "peak MiB" "x grep" "x file"
for i in "${!cmds[@]}"; do
  awk -v n="${names[$i]}" -v m="${means[$i]}" -v mn="${mins[$i]}" -v c="${cpu[$i]}" -v r="${rss[$i]}" \
    -v g="$grep_mean" -v f="$file_mib" \
    'BEGIN { printf "%-28s %9.3f %9.3f %9.2f %10d %9.2f %9.2f\n", n, m, mn, c, r, m / g, r / f }'
done

# Google Benchmark programs built from bench/*_bench.cpp read the same log.
shopt -s nullglob
for src in "$here"/bench/*_bench.cpp; do
  name=$(basename "$src" .cpp)
  bin=$build/bin/$name
  if [ -x "$bin" ]; then
    echo
    echo "== $name"
    VIGILOG_BENCH_LOG=$log "$bin"
  else
    echo
    echo "== $name: not built (cmake --build $build --target $name)"
  fi
done
