#!/usr/bin/env bash
# Cross-builds the Win32 platform backends and their tests with mingw-w64 and runs them under Wine:
# a throw-away prefix, Wine's null graphics driver (no display needed), one wine server kept for
# the whole run and stopped at the end, the tests one at a time (they share the clipboard, the hot
# keys and the foreground window). Arguments go to ctest, e.g. -R hotkey.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MV_WIN32_BUILD:-$root/build-win32}

# Debian's wine64 package keeps wine64 and wineserver in /usr/lib/wine.
export PATH=/usr/lib/wine:$PATH
for tool in x86_64-w64-mingw32-g++-posix wine64 wineserver; do
  command -v "$tool" >/dev/null || { echo "test-win32: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

cmake -S "$root/tests/win32" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j2

prefix=$(mktemp -d /tmp/mirvaklon-wine.XXXXXX)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer, no menu or file-type entries taken from the host, and no hand-over of
# files without an application to the host's xdg-open (winebrowser): a PDF has no application in
# this prefix, as on a Windows machine without a PDF reader.
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d;winebrowser.exe=d'
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

wine64 wineboot -i >/dev/null 2>&1
wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
# Start again so the desktop process comes up with the null driver, then keep the server alive:
# a server per test would cost a start-up each time and lose the session in between.
wineserver -k; wineserver -w
wineserver -p
wine64 "$build/bin/desktop_up.exe" >/dev/null 2>&1

ctest --test-dir "$build" --output-on-failure -L win32 "$@"
