#!/usr/bin/env bash
# Feeds the loading pass (vigilog-cli --quiet info) the bad inputs a log reader
# must survive, and prints for each its exit status, time, peak memory and
# message: a directory, a file without read permission, random bytes, NUL
# bytes, invalid UTF-8 after a UTF-8 mark, an odd-length UTF-16 file, a 50 MB
# line, and with --big a file larger than 4 GiB. Each must end with a clear
# message (status 1) or a load (status 0) within the time limit.
#   bench/bad_input.sh [--big]
#   VIGILOG_BUILD_DIR  build folder (default: build)
# Needs /usr/bin/time (Debian package "time").
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VIGILOG_BUILD_DIR:-$here/build}
big=${1:-}
dir=$here/bench/out/bad
cli=$build/bin/vigilog-cli
genlog=$build/bin/genlog
limit=${VIGILOG_BAD_INPUT_TIMEOUT:-120}
for tool in "$cli" "$genlog" /usr/bin/time; do
  [ -x "$tool" ] || { echo "missing: $tool (build vigilog-cli and genlog; apt-get install time)" >&2; exit 2; }
done
rm -rf "$dir"
mkdir -p "$dir"

mkdir "$dir/directory.log"
"$genlog" -o "$dir/unreadable.log" --lines 50
chmod 000 "$dir/unreadable.log"
head -c 4M /dev/urandom >"$dir/random.log"
{ printf 'Raven connected\r\n\0\0\0'; printf 'Raven killed by Wolf\0 from mp_wpn_ak74 HT=1 BT=2 HIT=0.50 AP=0.38 HIM=90.00\r\n'; printf '\0\r\n\0'; } >"$dir/nul.log"
printf '\xef\xbb\xbfRaven connected\r\n\xff\xfe\xc0\x80\xed\xa0\x80 killed by Wolf from mp_wpn_ak74 HT=1 HIT=0.50 AP=0.38 HIM=90.00\r\n\xe2\x82' >"$dir/bad_utf8_after_mark.log"
"$genlog" -o "$dir/odd_utf16.log" --lines 200 --encoding utf16le
printf 'X' >>"$dir/odd_utf16.log"
"$genlog" -o "$dir/.lines" --lines 100
{ head -c 50000000 /dev/zero | tr '\0' 'A'; printf ' connected\r\n'; cat "$dir/.lines"; } >"$dir/line_50mb.log"
if [ "$big" = --big ]; then
  "$genlog" -o "$dir/over_4gib.log" --bytes 4.1G
fi

# Root reads any file: the permission case then runs as "nobody" when it can.
as_user=()
if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null; then
  chmod o+rx "$dir"
  as_user=(runuser -u nobody --)
fi

printf '%-26s %6s %8s %9s  %s\n' input status "s" "peak MiB" "message (stderr, first line)"
for f in "$dir"/*.log; do
  name=$(basename "$f")
  timefile=$dir/.time
  if [ "$name" = unreadable.log ] && [ ${#as_user[@]} -gt 0 ]; then
    timefile=$dir/.nobody/time  # a folder "nobody" can write to
    mkdir -p "$dir/.nobody" && chmod 777 "$dir/.nobody"
  fi
  run=(timeout "$limit" /usr/bin/time -f '%e %M' -o "$timefile" "$cli" --quiet info "$f")
  [ "$name" = unreadable.log ] && run=("${as_user[@]}" "${run[@]}")
  set +e
  "${run[@]}" >"$dir/.out" 2>"$dir/.err"
  status=$?
  set -e
  # GNU time puts "Command exited with non-zero status N" before the figures.
  read -r secs kib < <(tail -n 1 "$timefile" 2>/dev/null) || true
  [[ "${kib:-}" =~ ^[0-9]+$ ]] || { secs=-; kib=0; }
  msg=$(grep -v -e '^Command exited' -e '^Command terminated' "$dir/.err" | head -n 1 || true)
  [ -n "$msg" ] || msg="(loaded: $(grep -m1 '^counts' "$dir/.out" || true))"
  [ "$status" -eq 124 ] && msg="TIMED OUT after ${limit}s"
  printf '%-26s %6s %8s %9s  %s\n' "$name" "$status" "$secs" "$((kib / 1024))" "$msg"
done
chmod 644 "$dir/unreadable.log"
