#!/usr/bin/env bash
# Takes the README's pictures (docs/images/*.png): starts the demo of scripts/run.sh on a
# throw-away virtual desktop of 1024x768, walks through the program's windows
# (scripts/screenshots.py) and saves each cropped to its window. Ends by itself and stops
# everything it started.
#   scripts/screenshots.sh [output folder]   (default: docs/images)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$(mkdir -p "${1:-docs/images}" && cd "${1:-docs/images}" && pwd)

if [ "${MV_IN_SESSION:-}" != 1 ]; then
  bash scripts/install-deps.sh
  bash scripts/build.sh release
  # A desktop of its own even when DISPLAY is set: the pictures must not show the user's desktop.
  # A US keyboard, whatever the machine's, so that typed text comes out as typed.
  unset MV_MONITORS MV_LAYOUT
  export MV_SCREEN=1024x768
  exec scripts/test-session.sh "$root/scripts/screenshots.sh" "$out"
fi

# shellcheck source=scripts/demo-setup.sh
source scripts/demo-setup.sh
work=$(mktemp -d /tmp/mirvaklon-shots.XXXXXX)
finish() {
  demo_stop
  rm -rf "$work"
}
trap finish EXIT
demo_start "$work"

# The browser engine refuses to run its sandbox as root; only the demo (never the program) allows that.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# The system Python: it has the accessibility bindings (python3-gi).
PYTHONPATH="$root/tests/e2e" MV_PROGRAM_DIR="$demo_program" \
  /usr/bin/python3 scripts/screenshots.py "$demo_program/mirvaklon" "$out"
