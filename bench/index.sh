#!/usr/bin/env bash
# The identity index's speed targets, measured with hyperfine:
#  1. indexing a folder of 20 logs (2 GiB together, made by genlog) into a new
#     index against the sum of their loading passes (vigilog-cli info, one
#     after the other), the two commands alternated round by round;
#  2. re-indexing the unchanged folder;
#  3. vigilog-cli seen on the 10-million-row index of bench/index_bench
#     (made on its first run), for a nick (depth 1 and 2), a hash and an IP;
#  4. peak memory of the indexing run against the biggest log.
#   bench/index.sh
#   VIGILOG_BUILD_DIR    build folder (default: build)
#   VIGILOG_BENCH_ROUNDS alternated rounds of 1. (default 3)
# The machine's two cores may be shared: read the spread, not only the mean.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VIGILOG_BUILD_DIR:-$here/build}
rounds=${VIGILOG_BENCH_ROUNDS:-3}
out=$here/bench/out
logs=$out/index_logs
db=$out/index_2g.sqlite
cli=$build/bin/vigilog-cli
command -v hyperfine >/dev/null || { echo "bench/index.sh needs hyperfine" >&2; exit 2; }
cmake --build "$build" --target vigilog-cli genlog index_bench >/dev/null

mkdir -p "$logs"
for i in $(seq -w 1 20); do
  f=$logs/server_$i.log
  [ -s "$f" ] && continue
  "$build/bin/genlog" -o "$f.part" --edition cs --dialect 3 --encoding cp1251 --eol crlf \
    --bytes 102M --seed "$((10#$i))" >/dev/null
  mv "$f.part" "$f"
done
echo "folder: $logs, $(du -sh "$logs" | cut -f1) in $(ls "$logs" | wc -l) logs"

q_logs=$(printf %q "$logs")
q_db=$(printf %q "$db")
q_cli=$(printf %q "$cli")
loads="for f in $q_logs/*.log; do $q_cli --quiet info \"\$f\" >/dev/null; done"
index="$q_cli --quiet index $q_logs --db $q_db >/dev/null"

echo "== 1. index a new database vs the sum of the loading passes ($rounds alternated rounds)"
results=()
for r in $(seq 1 "$rounds"); do
  hyperfine --runs 1 --shell bash --prepare "rm -f $q_db $q_db-wal $q_db-shm" \
    --export-json "$out/index_round_$r.json" -n "sum of loading passes" "$loads" \
    -n "index (new database)" "$index" >/dev/null
  results+=("$out/index_round_$r.json")
done
python3 - "${results[@]}" <<'PY'
import json, sys, statistics
times = {}
for path in sys.argv[1:]:
    for r in json.load(open(path))["results"]:
        times.setdefault(r["command"], []).extend(r["times"])
loads, index = times["sum of loading passes"], times["index (new database)"]
for name, t in times.items():
    print(f"{name:24s} median {statistics.median(t):7.2f} s  runs {', '.join(f'{x:.2f}' for x in t)}")
print(f"ratio index / loads: median {statistics.median(index) / statistics.median(loads):.2f}"
      f"  per round {', '.join(f'{i / l:.2f}' for i, l in zip(index, loads))}")
PY

echo "== 2. re-index the unchanged folder"
hyperfine --warmup 1 --runs 10 -n "index (unchanged)" "$index"

echo "== 3. seen on the 10-million-row index"
big=$out/index_10m.sqlite
mapfile -t sample < <("$build/bin/index_bench" --print-samples)
echo "rows: $(sqlite3 "$big" 'SELECT count(*) FROM sightings' 2>/dev/null || echo '?'), samples: ${sample[*]}"
q_big=$(printf %q "$big")
# vigilog-cli --help is the cost of starting the program, for comparison.
hyperfine --warmup 3 --runs 20 -N \
  -n "vigilog-cli --help (start-up)" "$q_cli --help" \
  -n "seen NICK" "$q_cli seen $(printf %q "${sample[0]}") --db $q_big" \
  -n "seen NICK --depth 2" "$q_cli seen $(printf %q "${sample[0]}") --depth 2 --db $q_big" \
  -n "seen --hash" "$q_cli seen --hash ${sample[1]} --db $q_big" \
  -n "seen --ip" "$q_cli seen --ip ${sample[2]} --db $q_big"

"$build/bin/index_bench" --benchmark_min_time=0.5

echo "== 4. peak memory of a new index vs the biggest log"
rm -f "$db" "$db-wal" "$db-shm"
/usr/bin/time -f "index run: %e s, peak resident %M KiB" "$cli" --quiet index "$logs" --db "$db" >/dev/null
echo "biggest log: $(( $(ls -S "$logs"/*.log | head -1 | xargs stat -c %s) / 1024 )) KiB"
