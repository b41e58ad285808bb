#!/usr/bin/env bash
# vigilog-cli watch beside a log that grows:
#  1. delay from the write of a kill line to its printed mark: kill lines over
#     the limit appended at a steady rate (VIGILOG_WATCH_RATE lines a second,
#     VIGILOG_WATCH_SECONDS long); median, p99 and max;
#  2. processor time while the log grows by 10 MB/s (1 MiB every 100 ms, cut
#     anywhere, from a genlog log), as user+sys seconds per wall second of the
#     watch process (from /proc/PID/stat), and whether it kept up (every mark
#     of a scan of the same bytes printed);
#  3. a 100 MB burst appended at once: every mark printed, the time that took
#     and the peak memory of the watch process (VmHWM).
#   bench/watch.sh
#   VIGILOG_BUILD_DIR  build folder (default: build)
# Needs python3 (the writer and the clock) and Linux's /proc. The machine's
# two cores may be shared with other work: read the spread, not one figure.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VIGILOG_BUILD_DIR:-$here/build}
rate=${VIGILOG_WATCH_RATE:-20}
seconds=${VIGILOG_WATCH_SECONDS:-30}
out=$here/bench/out
cli=$build/bin/vigilog-cli
command -v python3 >/dev/null || { echo "bench/watch.sh needs python3" >&2; exit 2; }
cmake --build "$build" --target vigilog-cli genlog >/dev/null
mkdir -p "$out"
source_log=$out/watch_source_200m.log
if [ ! -s "$source_log" ]; then
  "$build/bin/genlog" -o "$source_log.part" --edition cs --dialect 3 --bytes 200M --seed 7 >/dev/null
  mv "$source_log.part" "$source_log"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$cli" "$here/data" "$work" "$source_log" "$rate" "$seconds" <<'EOF'
import os, queue, signal, statistics, subprocess, sys, threading, time

cli, config, work, source, rate, seconds = sys.argv[1:7]
rate, seconds = float(rate), float(seconds)
BUILD = b"'xrCore' build 3795, Aug 14 2008\r\n"
TICK = os.sysconf("SC_CLK_TCK")

PROBE = b"# srv: # ProbeVictim%d killed by ProbeKiller from mp_wpn_sig550 HT=6 BT=22 HIT=9.999 AP=0.80 HIM=290.64\r\n"

class Watch:
    """One watch process; a thread takes its lines as they come."""
    def __init__(self, log):
        self.proc = subprocess.Popen([cli, "--config-dir", config, "watch", log],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.lines = queue.Queue()
        self.live = threading.Event()
        self.reader = threading.Thread(target=self._read)
        self.reader.start()
        # Probe lines until one is judged: the watcher has read the log by
        # then. Later probe marks are left out of every count.
        seq = 0
        while True:
            seq += 1
            with open(log, "ab") as f:
                f.write(PROBE % seq)
            if self.live.wait(timeout=0.3):
                break

    def _read(self):
        for line in self.proc.stdout:
            if line.startswith(b"killer=ProbeKiller") or line.startswith(b"killed=ProbeVictim"):
                self.live.set()
                continue
            self.lines.put((time.monotonic(), line))
        self.lines.put(None)

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait(timeout=30)
        self.reader.join()
        return self.proc.returncode

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK

def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0

def expected_marks(data):
    path = os.path.join(work, "expected.log")
    with open(path, "wb") as f:
        f.write(BUILD + data)
    r = subprocess.run([cli, "--config-dir", config, "--quiet", "scan", path],
                       capture_output=True, check=True)
    os.remove(path)
    return r.stdout.count(b"\n")

def count_until(w, want, limit):
    got = 0
    t0 = time.monotonic()
    while got < want and time.monotonic() - t0 < limit:
        try:
            item = w.lines.get(timeout=1)
        except queue.Empty:
            continue
        if item is None:
            break
        got += 1
    return got

# 1. Delay from write to mark.
log = os.path.join(work, "latency.log")
with open(log, "wb") as f:
    f.write(BUILD)
w = Watch(log)
written = {}
n = int(rate * seconds)
def writer():
    t0 = time.monotonic()
    for i in range(n):
        target = t0 + i / rate
        now = time.monotonic()
        if target > now:
            time.sleep(target - now)
        line = b"# srv: # V%d killed by Bench from mp_wpn_sig550 HT=6 BT=22 HIT=9.999 AP=0.80 HIM=290.64\r\n" % i
        with open(log, "ab") as f:
            written[i] = time.monotonic()
            f.write(line)
t = threading.Thread(target=writer)
t.start()
delays = []
while len(delays) < n:
    item = w.lines.get(timeout=60)
    if item is None:
        break
    at, line = item
    if line.startswith(b"killed=V"):
        delays.append(at - written[int(line[8:].strip())])
t.join()
w.stop()
delays.sort()
p99 = delays[min(len(delays) - 1, int(len(delays) * 0.99))]
print(f"1. write to mark, {len(delays)} lines at {rate:g}/s: median {statistics.median(delays)*1000:.1f} ms, "
      f"p99 {p99*1000:.1f} ms, max {delays[-1]*1000:.1f} ms")

# 2. Processor time at 10 MB/s.
with open(source, "rb") as f:
    data = f.read(200 << 20)
want = expected_marks(data)
log = os.path.join(work, "rate.log")
with open(log, "wb") as f:
    f.write(BUILD)
w = Watch(log)
chunk = 1 << 20
cpu0, wall0 = cpu_seconds(w.proc.pid), time.monotonic()
def feed():
    for i in range(0, len(data), chunk):
        target = wall0 + (i // chunk) * 0.1
        now = time.monotonic()
        if target > now:
            time.sleep(target - now)
        with open(log, "ab") as f:
            f.write(data[i:i + chunk])
feeder = threading.Thread(target=feed)
feeder.start()
marks = count_until(w, want, 600)
feeder.join()
cpu1, wall1 = cpu_seconds(w.proc.pid), time.monotonic()
w.stop()
print(f"2. {len(data) / 1e6:.0f} MB at 10 MB/s: {(cpu1 - cpu0) / (wall1 - wall0):.3f} processor seconds per second "
      f"({cpu1 - cpu0:.2f} s over {wall1 - wall0:.1f} s), marks {marks} of {want}")

# 3. A 100 MB burst.
data = data[:100 << 20]
want = expected_marks(data)
log = os.path.join(work, "burst.log")
with open(log, "wb") as f:
    f.write(BUILD)
w = Watch(log)
t0 = time.monotonic()
with open(log, "ab") as f:
    f.write(data)
marks = count_until(w, want, 600)
t1 = time.monotonic()
peak = peak_kib(w.proc.pid)
status = w.stop()
print(f"3. 100 MiB burst: marks {marks} of {want} in {t1 - t0:.2f} s, peak memory {peak / 1024:.0f} MiB, "
      f"exit status {status}")
EOF
