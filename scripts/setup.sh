#!/usr/bin/env bash
# Set-up for a Debian 12 machine: installs the Debian packages that are missing,
# builds in Release, then either opens the program on the sample log ("run") or
# runs the whole test suite ("test"). Run as root (or with sudo available).
# The sanitizer runs ("asan", "tsan") are described in scripts/sanitize.sh.
set -euo pipefail

mode=${1:-run}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VIGILOG_BUILD_DIR:-$here/build}

packages=(
  g++ cmake ninja-build pkg-config
  libicu-dev libpcre2-dev libsodium-dev libsqlite3-dev libcli11-dev nlohmann-json3-dev
  zlib1g-dev libzip-dev
  qt6-base-dev libqt6test6 qt6-translations-l10n libgtest-dev libgmock-dev libbenchmark-dev
  fontconfig fonts-dejavu-core xauth xvfb xdotool imagemagick time
  # `cpack -G DEB`: the .deb with its library dependencies found by dpkg-shlibdeps
  dpkg-dev file
)
if [ "$mode" = test ] || [ "$mode" = asan ]; then
  # The report test opens the written document with a word processor.
  packages+=(libreoffice-writer-nogui)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 2 ] || jobs=2
case "$mode" in
  asan|tsan) exec bash "$here/scripts/sanitize.sh" "$mode" ;;
esac
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs"

case "$mode" in
  run)
    # The program takes no command line: a first start opens the sample as
    # "the log last shown". An existing options.ini is left as it is.
    ini="$build/bin/options.ini"
    [ -e "$ini" ] || printf '[options]\r\nrecent=1\r\nrecentfile=%s\r\n' "$here/data/sample/server.log" >"$ini"
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "No display: start it under Xvfb, or see the sample in the CLI: $build/bin/vigilog-cli info $here/data/sample/server.log" >&2
    fi
    exec "$build/bin/vigilog"
    ;;
  test)
    export QT_QPA_PLATFORM=offscreen
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
    chmod 700 "$XDG_RUNTIME_DIR"
    cd "$build"
    ctest --no-tests=error --output-on-failure --parallel "$jobs" --timeout 900
    ;;
  *)
    echo "usage: $0 [run|test|asan|tsan]" >&2
    exit 2
    ;;
esac
