#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test:
#   1. the release build: all tests (unit, db, gui, e2e) inside a throw-away desktop session, the
#      wayland tests each in a headless Wayland session of its own (sway, KWin or mutter);
#      then the Debian package: built, checked, installed, its desktop tests, purged;
#   2. the sanitizer build (ASan + UBSan): the unit, db and gui tests, and the wayland tests of the
#      backends (the built program's own run in the release build only, as the e2e tests do);
#   3. the libFuzzer targets, each for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
echo "== formatting"
bash scripts/check-format.sh
export QTWEBENGINE_DISABLE_SANDBOX=1
session=scripts/test-session.sh

echo "== release build"
bash scripts/build.sh release
ctest --test-dir build --output-on-failure -L 'unit|db' -j2
# Desktop tests share one display, clipboard and keyboard: one at a time.
"$session" ctest --test-dir build --output-on-failure -L 'gui|e2e' 
# Each Wayland test starts its own headless session (scripts/wayland-session.sh).
ctest --test-dir build --output-on-failure -L wayland

echo "== Debian package"
bash scripts/test-package.sh

echo "== sanitizer build"
bash scripts/build.sh asan
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -L 'unit|db' -j2
"$session" ctest --test-dir build-asan --output-on-failure -L gui
ctest --test-dir build-asan --output-on-failure -L wayland -E '^wayland_program_'

echo "== fuzzers"
bash scripts/build.sh fuzz
ctest --test-dir build-fuzz --output-on-failure -L fuzz

echo "== Windows backends (mingw-w64, Wine)"
bash scripts/test-win32.sh
