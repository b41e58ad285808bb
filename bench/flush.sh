#!/usr/bin/env bash
# A retail server's flush of a 1 GiB session that adds 1 MB: the processor
# time of the follower and of the keeper, and of the unchanged-bytes check
# alone (bench/flush.cpp). Makes the 1 GiB log with bench/make_log.sh when
# it is missing; the working copies (about 3 GiB) are removed after.
#   bench/flush.sh
#   VIGILOG_BUILD_DIR  build folder (default: build)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VIGILOG_BUILD_DIR:-$here/build}
cmake --build "$build" --target flush_bench genlog >/dev/null
log=$here/bench/out/bench_1g.log
"$here/bench/make_log.sh" "$log"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/flush_bench" "$log" "$work"
