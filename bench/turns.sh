#!/usr/bin/env bash
# Times the loading pass (`vigilog-cli --quiet info`) of two builds in turns
# ABBA, and prints the medians apart for a run that followed the other build
# and one that followed itself. On a machine that hands out memory freed by
# another program slowly, the two differ, and bench/pass.sh (where every run
# follows another program) shows only the first.
#   bench/turns.sh NEW_CLI BASE_CLI LOG [ROUNDS]   (ROUNDS of ABBA, default 6)
# Needs /usr/bin/time (Debian package "time").
set -euo pipefail

[ $# -ge 3 ] || { echo "usage: bench/turns.sh NEW_CLI BASE_CLI LOG [ROUNDS]" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bench/turns.sh needs /usr/bin/time: apt-get install time" >&2; exit 2; }
new=$1
base=$2
log=$3
rounds=${4:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat "$log" >/dev/null  # a warm page cache for every run
for ((i = 0; i < rounds; i++)); do
  for run in new base base new; do
    cli=$new
    [ "$run" = base ] && cli=$base
    /usr/bin/time -f '%e %U %S' -o "$work/t" "$cli" --quiet info "$log" >/dev/null
    echo "$run $(cat "$work/t")" >>"$work/runs"
  done
done

# "new after itself" and so on: a run's build and the build of the run before.
awk 'NR > 1 { key = $1 (prev == $1 ? " after itself " : " after the other") ; print key, $2, $3, $4 } { prev = $1 }' \
  "$work/runs" | sort -k1,4 >"$work/keyed"
printf '%-24s %5s %8s %8s %8s\n' run count "wall s" "user s" "sys s"
for key in "new after the other" "new after itself " "base after the other" "base after itself "; do
  grep "^$key" "$work/keyed" | awk -v k="$key" '
    { w[NR] = $(NF - 2); u[NR] = $(NF - 1); s[NR] = $NF }
    function med(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END { if (NR > 0) printf "%-24s %5d %8.2f %8.2f %8.2f\n", k, NR, med(w, NR), med(u, NR), med(s, NR) }'
done
