#!/usr/bin/env bash
# Verification throughput of stalker_logproc on a generated signed log: MB/s
# from the median wall time (hyperfine) and from CPU time, and peak memory
# for two log sizes (it must not grow with the log).
#
#   bash bench/signing_bench.sh [BIN_DIR] [SIZE]     defaults: build/bin 256M
# Wall time on a machine busy with other work shows mostly the wait for a
# core; the CPU-time figure shows the work itself.
set -euo pipefail

bin=$(cd "${1:-build/bin}" && pwd)
size=${2:-256M}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

proc="$bin/stalker_logproc"
"$bin/genlog" --signed --dialect 3,4 --bytes "$size" --seed 3 -o "$work/gen.log"
"$proc" keygen --secret-key "$work/k.key" --public-key "$work/k.pub" > /dev/null
"$proc" sign --secret-key "$work/k.key" --stamp "2011-05-06 07:08:09.123" \
  "$work/gen.log" "$work/signed.log" > /dev/null
head -c $(( $(stat -c %s "$work/gen.log") / 8 )) "$work/gen.log" > "$work/small.log"
"$proc" sign --secret-key "$work/k.key" "$work/small.log" "$work/small.signed.log" > /dev/null
bytes=$(stat -c %s "$work/signed.log")
lines=$(wc -l < "$work/signed.log")

# -N: no shell between hyperfine and the processor, so only the processor is timed.
hyperfine -N --output=pipe --warmup 1 --runs 5 --export-json "$work/h.json" \
  "$proc --public-key $work/k.pub $work/signed.log" > /dev/null
median=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][0]['median'])" "$work/h.json")

read -r wall user sys rss < <(/usr/bin/time -f "%e %U %S %M" \
  "$proc" --public-key "$work/k.pub" "$work/signed.log" 2>&1 >/dev/null | tail -1)
read -r _ _ _ rss_small < <(/usr/bin/time -f "%e %U %S %M" \
  "$proc" --public-key "$work/k.pub" "$work/small.signed.log" 2>&1 >/dev/null | tail -1)
save_wall=$( { /usr/bin/time -f "%e" "$proc" --public-key "$work/k.pub" "$work/signed.log" \
  "no such nick" "$work/copy.txt" > /dev/null; } 2>&1 | tail -1)

python3 - "$bytes" "$lines" "$median" "$user" "$sys" "$rss" "$rss_small" "$save_wall" <<'PY'
import sys
b, lines, median, user, sys_t, rss, rss_small, save = sys.argv[1:]
b = int(b); mb = b / 1e6
print(f"signed log: {mb:.0f} MB, {int(lines)} lines ({b / int(lines):.0f} bytes a line)")
print(f"verification, median wall time: {float(median):.3f} s = {mb / float(median):.0f} MB/s")
cpu = float(user) + float(sys_t)
print(f"verification, CPU time (all threads): {cpu:.2f} s = {mb / cpu:.0f} MB/s per core")
print(f"peak memory: {int(rss) / 1024:.1f} MiB for {mb:.0f} MB, {int(rss_small) / 1024:.1f} MiB for {mb / 8:.0f} MB")
print(f"signed copy for one player (whole log read and hashed): {float(save):.2f} s")
PY
