#!/usr/bin/env bash
# The Windows build, made on a Debian 12 machine from Debian's packages alone:
# mingw-w64 cross-compilers, Wine to run the tests, and the libraries Debian
# does not ship for Windows (qtbase, PCRE2, libsodium, SQLite, zlib, libzip, GoogleTest) built from
# Debian's own source packages. Run as root (or with sudo available).
#
#   bash scripts/windows.sh deps      install packages, cross-build the libraries
#   bash scripts/windows.sh test      build core, CLI, log processor and their
#                                     tests for Windows; run them under Wine
#   bash scripts/windows.sh package   build everything and make
#                                     dist/vigilog-<version>-windows-x64.zip
#
# The cross-built libraries are kept in a cache folder outside the source tree,
# $VIGILOG_WIN_CACHE (default /var/cache/vigilog-windows), one stamp file per
# library; later runs reuse them. To rebuild one, delete its stamp
# ($VIGILOG_WIN_CACHE/prefix/.built-<name>); to rebuild all, delete the folder.
set -euo pipefail

mode=${1:-package}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${VIGILOG_WIN_CACHE:-/var/cache/vigilog-windows}
prefix=$cache/prefix
sources=$cache/src
build=${VIGILOG_WIN_BUILD_DIR:-$here/build-windows}
triple=x86_64-w64-mingw32
toolchain=$here/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 2 ] || jobs=2

export VIGILOG_WIN_PREFIX=$prefix
# Wine: a private prefix, no prompts for Mono or Gecko, no debug chatter.
# A Wine prefix of this build folder's own: test runs of several checkouts
# at once must not share a wineserver, whose end kills every program in it,
# nor a temporary folder, whose clean-up at a run's start would delete the
# files of the other run's tests (a processor gone mid-test reads as a forgery).
export WINEPREFIX=${WINEPREFIX:-$build/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Wine runs without a display here; the desktop tests draw offscreen.
unset DISPLAY || true

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

log() { printf '\n== %s\n' "$*" >&2; }

# --- Debian packages -----------------------------------------------------

packages=(
  g++ cmake ninja-build pkg-config dpkg-dev zip
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  wine wine64 autoconf automake libtool
  # tclsh generates SQLite's one-file amalgamation from its sources
  tcl
  # host tools for the Qt cross-build (moc, rcc, uic) and header-only libraries
  qt6-base-dev qt6-base-dev-tools libcli11-dev nlohmann-json3-dev googletest
  # Qt's Russian texts, shipped in the package (a .qm file is the same on every platform)
  qt6-translations-l10n
)

install_packages() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Source packages come from the same archive as the binary ones: a deb-src
# entry is made from the machine's own deb entry for the release's main part.
enable_deb_src() {
  local list=/etc/apt/sources.list.d/vigilog-deb-src.sources
  [ -e "$list" ] && return 0
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local uri keyring suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  uri=$(grep -hE '^URIs:' /etc/apt/sources.list.d/debian.sources 2>/dev/null | grep -v security | head -1 | awk '{print $2}')
  if [ -z "$uri" ]; then
    uri=$(grep -hE "^deb [^ ]+ $suite " /etc/apt/sources.list 2>/dev/null | head -1 | awk '{print $2}')
  fi
  [ -n "$uri" ] || { echo "No Debian archive entry found in the apt sources to derive a deb-src entry from" >&2; exit 1; }
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  log "Adding a deb-src entry for $suite main"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
    "$uri" "$suite" "$keyring" | as_root tee "$list" >/dev/null
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

# fetch_source NAME: unpacks Debian's source package NAME under $sources and
# prints its folder.
fetch_source() {
  local name=$1 dir
  mkdir -p "$sources"
  dir=$(find "$sources" -maxdepth 1 -type d -name "$name-*" | head -1)
  if [ -z "$dir" ]; then
    enable_deb_src >&2
    (cd "$sources" && apt-get source --download-only "$name" >&2 &&
      dpkg-source -x "$(ls "$name"_*.dsc | head -1)" >&2)
    dir=$(find "$sources" -maxdepth 1 -type d -name "$name-*" | head -1)
  fi
  echo "$dir"
}

built() { [ -e "$prefix/.built-$1" ]; }
mark_built() { touch "$prefix/.built-$1"; }

# --- libraries for Windows -------------------------------------------------

build_pcre2() {
  built pcre2 && return 0
  log "PCRE2 for Windows"
  local src; src=$(fetch_source pcre2)
  cmake -S "$src" -B "$cache/build/pcre2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
    -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF \
    -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF \
    -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF
  cmake --build "$cache/build/pcre2" --parallel "$jobs"
  cmake --install "$cache/build/pcre2"
  # A static PCRE2 on Windows wants PCRE2_STATIC, or its declarations ask
  # for DLL imports; its pkg-config file does not say so.
  grep -q PCRE2_STATIC "$prefix/lib/pkgconfig/libpcre2-8.pc" ||
    sed -i 's/^Cflags: .*/& -DPCRE2_STATIC/' "$prefix/lib/pkgconfig/libpcre2-8.pc"
  mark_built pcre2
}

build_sodium() {
  built sodium && return 0
  log "libsodium for Windows"
  local src; src=$(fetch_source libsodium)
  (
    cd "$src"
    [ -x configure ] || ./autogen.sh -s
    rm -rf "$cache/build/sodium" && mkdir -p "$cache/build/sodium" && cd "$cache/build/sodium"
    # _FORTIFY_SOURCE off: mingw's libssp is not linked, so __memcpy_chk is missing.
    CPPFLAGS=-D_FORTIFY_SOURCE=0 "$src/configure" --host=$triple --prefix="$prefix" \
      --disable-shared --enable-static --with-pic
    make -j"$jobs"
    make install
  )
  mark_built sodium
}

build_sqlite() {
  built sqlite && return 0
  log "SQLite for Windows"
  local src b
  src=$(fetch_source sqlite3)
  b=$cache/build/sqlite
  rm -rf "$b" && mkdir -p "$b"
  # The amalgamation (one sqlite3.c) is generated on the host, then compiled
  # by the MinGW compiler into a static library: no DLL to ship.
  (cd "$b" && "$src/configure" --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
  $triple-gcc-posix -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" \
    -DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0 -DSQLITE_OMIT_LOAD_EXTENSION=1
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
  rm -f "$prefix/lib/libsqlite3.a"
  $triple-ar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$prefix/include/"
  local version; version=$(cat "$src/VERSION")
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: SQLite\nDescription: SQL database engine\nVersion: %s\nLibs: -L${libdir} -lsqlite3\nCflags: -I${includedir}\n' \
    "$prefix" "$version" >"$prefix/lib/pkgconfig/sqlite3.pc"
  mark_built sqlite
}

build_zlib() {
  built zlib && return 0
  log "zlib for Windows"
  local src b f objs=()
  src=$(fetch_source zlib)
  b=$cache/build/zlib
  rm -rf "$b" && mkdir -p "$b"
  # Debian's tarball has no Windows makefile: the library's sources are
  # compiled straight into a static library, as SQLite's are.
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
           inffast inflate inftrees trees uncompr zutil; do
    $triple-gcc-posix -O2 -c "$src/$f.c" -o "$b/$f.o"
    objs+=("$b/$f.o")
  done
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
  rm -f "$prefix/lib/libz.a"
  $triple-ar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  local version; version=$(sed -nE 's/^#define ZLIB_VERSION "([^"]+)".*/\1/p' "$src/zlib.h")
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${libdir} -lz\nCflags: -I${includedir}\n' \
    "$prefix" "$version" >"$prefix/lib/pkgconfig/zlib.pc"
  mark_built zlib
}

build_libzip() {
  built libzip && return 0
  log "libzip for Windows"
  local src; src=$(fetch_source libzip)
  # Deflate only (zlib); no encryption, no other codecs, no tools.
  cmake -S "$src" -B "$cache/build/libzip" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  cmake --build "$cache/build/libzip" --parallel "$jobs"
  cmake --install "$cache/build/libzip"
  # A static libzip on Windows wants ZIP_STATIC, or its declarations ask for
  # DLL imports; and its users link zlib (and the system's random source) too.
  local pc="$prefix/lib/pkgconfig/libzip.pc"
  sed -i -e '/^Cflags:/{/ZIP_STATIC/!s/$/ -DZIP_STATIC/}' \
    -e '/^Libs:/{/-lz /!s/$/ -lz -lbcrypt -ladvapi32/}' "$pc"
  mark_built libzip
}

build_gtest() {
  built gtest && return 0
  log "GoogleTest for Windows"
  cmake -S /usr/src/googletest -B "$cache/build/gtest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=ON
  cmake --build "$cache/build/gtest" --parallel "$jobs"
  cmake --install "$cache/build/gtest"
  mark_built gtest
}

# CLI11 and nlohmann-json are headers only: Debian's copies serve Windows too.
# They are copied into the prefix so that the cross-build finds nothing else
# of the host's.
copy_header_libraries() {
  built headers && return 0
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/CLI /usr/include/nlohmann "$prefix/include/"
  local d
  for d in CLI11 nlohmann_json; do
    rm -rf "${prefix:?}/share/cmake/$d"
    # Their configs find the headers relative to themselves.
    cp -r "/usr/share/cmake/$d" "$prefix/share/cmake/$d"
  done
  mark_built headers
}

build_qt() {
  built qtbase && return 0
  log "qtbase for Windows (Core, Gui, Widgets, Test, the Windows platform plugin; about 30 min on 2 cores)"
  local src; src=$(fetch_source qt6-base)
  # Qt 6.4.2 compiles the DirectWrite 3 font database only with Direct2D, but
  # the platform integration asks only for DirectWrite 3: with Direct2D off,
  # qwindows.dll would not link.
  sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
    "$src/src/plugins/platforms/windows/qwindowsintegration.cpp"
  local features=(
    -DFEATURE_pkg_config=OFF -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF
    -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_freetype=OFF
    -DFEATURE_direct2d=OFF -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_libb2=OFF -DFEATURE_testlib=ON
  )
  cmake -S "$src" -B "$cache/build/qtbase" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX="$prefix/qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF \
    "${features[@]}"
  nice cmake --build "$cache/build/qtbase" --parallel "$jobs"
  cmake --install "$cache/build/qtbase"
  rm -rf "$cache/build/qtbase"  # 2 GB of objects; the install is what counts
  mark_built qtbase
}

deps() {
  install_packages
  mkdir -p "$prefix" "$cache/build"
  copy_header_libraries
  build_pcre2
  build_sodium
  build_sqlite
  build_zlib
  build_libzip
  build_gtest
  if [ "${1:-}" = qt ]; then build_qt; fi
}

# --- Vigilog for Windows ---------------------------------------------------

configure() {
  local app=$1 tests=${2:-ON}
  local extra=()
  command -v ccache >/dev/null && extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  [ "$app" = ON ] && extra+=(-DCMAKE_PREFIX_PATH="$prefix/qt")
  PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH= \
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DVIGILOG_BUILD_APP="$app" -DVIGILOG_BUILD_BENCH=OFF \
    -DVIGILOG_BUILD_TESTS="$tests" "${extra[@]}"
}

wine_ready() {
  # One wineserver for the whole run: each Wine start otherwise costs seconds.
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    log "Preparing the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  wineserver -p >/dev/null 2>&1 || true
  # The first program of a new wineserver also starts Wine's own services;
  # let that happen once here, not inside a test's time limit.
  timeout 300 wine cmd /c exit >/dev/null 2>&1 || true
}

run_tests() {
  wine_ready
  # Folders of earlier runs that Wine could not remove (an owner-only key).
  find "$WINEPREFIX"/drive_c/users/*/Temp -maxdepth 1 -name 'vigilog*' -exec rm -rf {} + 2>/dev/null || true
  # Tests that cannot run under Wine are listed with their reasons.
  local skip
  skip=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' "$here/tests/windows_skips.txt" | grep -v '^$' | paste -sd'|')
  cd "$build"
  local rc=0
  # Wine now and then fails to start a test process (the test "fails" at once
  # with no output at all). Tests that failed are run once more, one at a time,
  # and said so; a test that fails again fails the run. They are picked by
  # name: the tests are listed anew under Wine for each ctest run, so a number
  # of the first run may name another test in the second (a test program that
  # Wine failed to start while listing is enough). The slowest test
  # takes well under a minute under Wine; five minutes means it hangs.
  if ! ctest --no-tests=error --output-on-failure --parallel "$jobs" --timeout 300 ${skip:+-E "$skip"}; then
    local failed
    failed=$(sed -n 's/^[0-9]*://p' Testing/Temporary/LastTestsFailed.log 2>/dev/null |
               sed 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd'|')
    if [ -z "$failed" ]; then
      echo "== ctest failed with no failed test on record" >&2
      rc=1
    else
      echo "== Running once more, under Wine, the tests that failed above"
      ctest --no-tests=error --output-on-failure --timeout 300 -R "^($failed)\$" \
        ${skip:+-E "$skip"} || rc=$?
    fi
  fi
  wineserver -k >/dev/null 2>&1 || true
  return $rc
}

make_package() {
  local version dist stage name
  version=$(sed -nE 's/^project\(vigilog VERSION ([0-9.]+).*/\1/p' "$here/CMakeLists.txt")
  name=vigilog-$version-windows-x64
  dist=$here/dist
  stage=$dist/$name
  log "Packing $name"
  rm -rf "$stage" "$dist/$name.zip"
  mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations" "$stage/licenses"
  cp "$build/bin/vigilog.exe" "$build/bin/vigilog-cli.exe" "$build/bin/stalker_logproc.exe" "$stage/"
  cp "$here"/data/*.su "$stage/"
  local q=$prefix/qt
  cp "$q/bin/Qt6Core.dll" "$q/bin/Qt6Gui.dll" "$q/bin/Qt6Widgets.dll" "$stage/"
  cp "$q/plugins/platforms/qwindows.dll" "$stage/platforms/"
  cp "$q/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
  # Qt's own texts (file dialogs, message boxes, buttons) in Russian: the
  # catalogue of the same Qt version, from Debian's package, found by the
  # program in translations\ beside it.
  cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"
  local dll
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do
    cp "$($triple-g++-posix -print-file-name=$dll)" "$stage/"
  done
  cp "/usr/$triple/lib/libwinpthread-1.dll" "$stage/"
  $triple-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/platforms/*.dll "$stage"/styles/*.dll
  cp "$here/packaging/windows/README.txt" "$stage/README.txt"
  sed -i 's/$/\r/' "$stage/README.txt"
  cp "$here/packaging/windows/LICENSES.txt" "$stage/licenses/"
  local qsrc; qsrc=$(fetch_source qt6-base)
  cp "$qsrc/LICENSES/LGPL-3.0-only.txt" "$stage/licenses/Qt-LGPL-3.0.txt"
  cp "$qsrc/LICENSES/GPL-3.0-only.txt" "$stage/licenses/Qt-GPL-3.0.txt" 2>/dev/null || true
  cp "$(fetch_source pcre2)/LICENCE" "$stage/licenses/PCRE2-LICENCE.txt"
  cp "$(fetch_source libsodium)/LICENSE" "$stage/licenses/libsodium-LICENSE.txt"
  cp "$(fetch_source sqlite3)/LICENSE.md" "$stage/licenses/SQLite-LICENSE.md"
  cp "$(fetch_source zlib)/LICENSE" "$stage/licenses/zlib-LICENSE.txt"
  cp "$(fetch_source libzip)/LICENSE" "$stage/licenses/libzip-LICENSE.txt"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/mingw-w64-gcc-runtime.txt" 2>/dev/null ||
    cp /usr/share/doc/g++-mingw-w64-x86-64-posix/copyright "$stage/licenses/mingw-w64-gcc-runtime.txt"
  cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64-winpthreads.txt" 2>/dev/null || true
  check_imports "$stage"
  (cd "$dist" && zip -qr "$name.zip" "$name")
  log "Made $dist/$name.zip ($(du -h "$dist/$name.zip" | cut -f1))"
}

# Every DLL an executable or library of the package imports is either in the
# package or a part of Windows itself.
check_imports() {
  local stage=$1 f dll missing=0
  local windows_dlls=' kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll oleaut32.dll advapi32.dll
    comdlg32.dll winmm.dll imm32.dll uxtheme.dll dwmapi.dll ws2_32.dll version.dll netapi32.dll
    userenv.dll shlwapi.dll uuid.dll setupapi.dll wtsapi32.dll d3d9.dll d3d11.dll dxgi.dll
    dwrite.dll d2d1.dll msvcrt.dll authz.dll mpr.dll bcrypt.dll crypt32.dll secur32.dll
    shcore.dll comctl32.dll winspool.drv ntdll.dll '
  windows_dlls=" $(echo $windows_dlls) "  # one blank between names
  local have
  have=$(cd "$stage" && find . -iname '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z')
  for f in $(find "$stage" -iname '*.exe' -o -iname '*.dll'); do
    for dll in $($triple-objdump -p "$f" | sed -nE 's/^\s*DLL Name: (.*)$/\1/p' | tr 'A-Z' 'a-z'); do
      case "$dll" in api-ms-win-*) continue ;; esac
      if [[ "$windows_dlls" == *" $dll "* ]] || grep -qx "$dll" <<<"$have"; then continue; fi
      echo "$f imports $dll, which is neither in the package nor a part of Windows" >&2
      missing=1
    done
  done
  [ "$missing" -eq 0 ]
}

case "$mode" in
  deps)
    deps qt
    ;;
  test)
    deps
    configure OFF
    cmake --build "$build" --parallel "$jobs"
    run_tests
    ;;
  package)
    deps qt
    configure ON OFF
    cmake --build "$build" --parallel "$jobs"
    make_package
    ;;
  *)
    echo "usage: $0 [deps|test|package]" >&2
    exit 2
    ;;
esac
