#!/usr/bin/env bash
# Times the loading pass (`vigilog-cli --quiet info`) against a five-pattern
# fixed-string grep over the same log, in alternating rounds, and prints the
# medians of wall time and processor time, the peak resident memory and the
# ratios to the grep's time and to the file's size. In the same rounds it runs
# read_floor ("floor"): the file read into fresh memory on two threads and
# nothing else, the least any pass that keeps the text costs on this machine. With a second program in
# VIGILOG_BASE_CLI (an earlier build) it runs that one too, in the same rounds.
#   bench/pass.sh LOG...          e.g. bench/out/bench_1g.log bench/out/cop5_1g.log
#                                 (made by bench/make_log.sh)
#   VIGILOG_BUILD_DIR             build folder (default: build)
#   VIGILOG_BENCH_RUNS            rounds (default 5)
#   VIGILOG_BASE_CLI              the vigilog-cli to compare with (optional)
# Needs /usr/bin/time (Debian package "time").
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VIGILOG_BUILD_DIR:-$here/build}
runs=${VIGILOG_BENCH_RUNS:-5}
base=${VIGILOG_BASE_CLI:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || { echo "usage: bench/pass.sh LOG..." >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bench/pass.sh needs /usr/bin/time: apt-get install time" >&2; exit 2; }
cli=$build/bin/vigilog-cli
floor=$build/bin/read_floor
[ -x "$cli" ] || cmake --build "$build" --target vigilog-cli
[ -x "$floor" ] || cmake --build "$build" --target read_floor

# The grep's patterns, "Чат" as its Windows-1251 bytes and in UTF-8.
printf 'killed by\nconnected\nHIT=\n\xd7\xe0\xf2\nblocked\n' >"$work/patterns-cp1251"
printf 'killed by\nconnected\nHIT=\nЧат\nblocked\n' >"$work/patterns-utf8"

# One timed run: "wall cpu peak_kib" appended to $work/<name>.
timed() {
  local name=$1
  shift
  # Output through a pipe: GNU grep stops at its first match when its output
  # is /dev/null, even with -c.
  /usr/bin/time -f '%e %U %S %M' -o "$work/t" "$@" | cat >/dev/null
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/t" >>"$work/$name"
}

median() {  # column $2 of file $1
  sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $runs rounds"
printf '%-40s %-10s %8s %8s %10s %7s %7s\n' log program "wall s" "cpu s" "peak MiB" "x grep" "x file"
for log in "$@"; do
  b=$(basename "$log")
  patterns=$work/patterns-cp1251
  head -c 3 "$log" | grep -q $'\xef\xbb\xbf' && patterns=$work/patterns-utf8
  cat "$log" >/dev/null  # every program starts from a warm page cache
  rm -f "$work"/grep "$work"/floor "$work"/cli "$work"/base
  for ((i = 0; i < runs; i++)); do
    timed grep env LC_ALL=C grep -c -F -f "$patterns" "$log"
    timed floor "$floor" "$log"
    # The two programs take turns at going first: a program started right
    # after another that used as much memory finds it freshly freed, which
    # costs less on some machines (a VM that hands free memory back).
    if [ -n "$base" ] && ((i % 2 == 1)); then
      timed base "$base" --quiet info "$log"
      timed cli "$cli" --quiet info "$log"
    else
      timed cli "$cli" --quiet info "$log"
      [ -z "$base" ] || timed base "$base" --quiet info "$log"
    fi
  done
  size=$(stat -c %s "$log")
  g=$(median "$work/grep" 1)
  for p in grep floor cli base; do
    [ -f "$work/$p" ] || continue
    awk -v n="$b" -v p="$p" -v w="$(median "$work/$p" 1)" -v c="$(median "$work/$p" 2)" \
      -v m="$(median "$work/$p" 3)" -v g="$g" -v s="$size" \
      'BEGIN { printf "%-40s %-10s %8.2f %8.2f %10.0f %7.2f %7.2f\n", n, p, w, c, m / 1024, w / g, m * 1024 / s }'
  done
done
