#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on a ready local demo: a local MariaDB
# with sample data (directory and two companies), a stand-in card page server, and the program
# folder demo/program with a settings file pointing at them. Uses the current X display when
# DISPLAY is set; otherwise a throw-away virtual desktop. Everything started here stops when the
# program ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "${MV_IN_SESSION:-}" != 1 ]; then
  bash scripts/install-deps.sh
  bash scripts/build.sh release
  if [ -z "${DISPLAY:-}" ]; then
    echo "No X display: starting a virtual one (Xvfb, openbox, trayer)."
    exec scripts/test-session.sh bash -c '
      echo "Virtual display: DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY"
      echo "  look at it:  DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY import -window root shot.png"
      echo "  copy a number:  printf $(date +%Y)000123 | DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY xclip -selection clipboard"
      exec "$0"' "$root/scripts/run.sh"
  fi
fi

# shellcheck source=scripts/demo-setup.sh
source scripts/demo-setup.sh
trap demo_stop EXIT
demo_start "$root/demo"
program=$demo_program

year=$(date +%Y)
cat <<TXT
Program folder: $program   (database on 127.0.0.1:$demo_db_port, card pages on 127.0.0.1:$demo_web_port)
Copy one of these (e.g. printf NUMBER | xclip -selection clipboard):
  ${year}000123   invoice of this year        $((year - 1))000123   invoice of last year
  1100000123   order                           87654321     contract
  12345679     company number (card page)     ${year}999999   invoice that is not there
The tray menu ends the program ("ukončit aplikaci").
TXT
# The browser engine refuses to run its sandbox as root; only the demo (never the program) allows that.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
"$program/mirvaklon"
