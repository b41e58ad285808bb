#!/usr/bin/env bash
# Sanitizer runs of the tests (GCC's sanitizers; no packages beyond g++):
#   scripts/sanitize.sh asan   AddressSanitizer + UndefinedBehaviorSanitizer (and
#                              LeakSanitizer), the whole test suite, in build-asan/
#   scripts/sanitize.sh tsan   ThreadSanitizer, the tests of the background jobs
#                              (loading pass, scan, signature jobs, table store), in build-tsan/
# scripts/setup.sh asan|tsan installs what is missing first and then runs this.
# Every report, also one of a program that a test starts (vigilog-cli,
# stalker_logproc), is written to <build>/sanitizer/ and fails the run, even when
# the test itself passed. VIGILOG_BUILD_DIR overrides the build folder;
# VIGILOG_SANITIZE_APP=OFF leaves the desktop program and its tests out (CI).
set -euo pipefail

mode=${1:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 2 ] || jobs=2

case "$mode" in
  asan) sanitize=address ;;
  tsan) sanitize=thread ;;
  *) echo "usage: $0 asan|tsan" >&2; exit 2 ;;
esac
build=${VIGILOG_BUILD_DIR:-$here/build-$mode}
reports=$build/sanitizer
supp=$here/scripts/sanitizer

# The benchmarks measure speed, which an instrumented build does not have.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIGILOG_SANITIZE="$sanitize" -DVIGILOG_BUILD_BENCH=OFF -DVIGILOG_BUILD_APP="${VIGILOG_SANITIZE_APP:-ON}"

# The background jobs: the parallel loading pass and patterns (log_test), the
# scan and the frag table (test_shots), the signature jobs and the processor
# runs they start (test_signing), the table store's readers and writers
# (tables_test), the worker slot and child processes (platform_test). The
# desktop program's job handling is not among them: Debian's Qt is not built
# with ThreadSanitizer, and its mutexes and wait conditions (futexes, not
# pthread calls) are invisible to it, so every queued signal would be reported.
tsan_tests=(log_test test_shots test_signing tables_test platform_test)

if [ "$mode" = asan ]; then
  cmake --build "$build" --parallel "$jobs"
else
  # The signing tests run vigilog-cli and genlog end to end; without them
  # those cases skip.
  cmake --build "$build" --parallel "$jobs" --target "${tsan_tests[@]}" vigilog-cli genlog
fi

rm -rf "$reports"
mkdir -p "$reports"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
# log_path: a report goes to a file named by the process id, so that a report
# of a child process whose output a test swallows is still seen below.
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="log_path=$reports/tsan:halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"

status=0
cd "$build"
if [ "$mode" = asan ]; then
  # An instrumented run is several times slower; the timeout is per test.
  ctest --no-tests=error --output-on-failure --parallel "$jobs" --timeout 1800 || status=$?
else
  for t in "${tsan_tests[@]}"; do
    echo "== $t"
    (cd "$build/bin" && LC_ALL=C.UTF-8 "./$t" --gtest_brief=1) || status=$?
  done
fi

shopt -s nullglob
found=("$reports"/*)
if [ ${#found[@]} -gt 0 ]; then
  echo "Sanitizer reports (${#found[@]}):" >&2
  for f in "${found[@]}"; do
    echo "---- $f" >&2
    cat "$f" >&2
  done
  [ "$status" -ne 0 ] || status=1
fi
if [ "$status" -eq 0 ]; then
  echo "$mode: no sanitizer reports, every test passed"
fi
exit "$status"
