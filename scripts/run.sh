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

demo="$root/demo"
program="$demo/program"
mkdir -p "$program"
cp -f build/program/mirvaklon build/program/mirvaklon.pdf build/program/index.html "$program/"
if [ -d build/program/plugins ]; then cp -rf build/program/plugins "$program/"; fi

db_port=$(bash scripts/local-db.sh start "$demo/db")
web_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 tests/e2e/support/cardserver.py "$web_port" & web_pid=$!
cleanup() {
  kill "$web_pid" 2>/dev/null || true
  bash scripts/local-db.sh stop "$demo/db" >/dev/null 2>&1 || true
}
trap cleanup EXIT

password=$(sed -n "s/.*IDENTIFIED BY '\([^']*\)'.*/\1/p" tests/data/brinol.sql | head -n1)
cat > "$program/mirvaklon.INI" <<INI
[TForm4]
FormVersion=0
CheckBox1_Checked=True
CheckBox2_Checked=True
CheckBox3_Checked=True
RadioGroup1_ItemIndex=1
RadioGroup2_ItemIndex=1
RadioGroup3_ItemIndex=1
CheckBox4_Checked=True
Edit1_Text=27082440
CheckBox5_Checked=True
[LogOn]
IP=127.0.0.1
SQLport=$db_port
User=aujczrwpung
Database=brinol
Password=$password
SslMode=VERIFY_IDENTITY
SslCa=$demo/db/tls/ca.pem
[http]
Skripty=http://127.0.0.1:$web_port/tarvel
INI

year=$(date +%Y)
cat <<TXT
Program folder: $program   (database on 127.0.0.1:$db_port, card pages on 127.0.0.1:$web_port)
Copy one of these (e.g. printf NUMBER | xclip -selection clipboard):
  ${year}000123   invoice of this year        $((year - 1))000123   invoice of last year
  1100000123   order                           87654321     contract
  12345679     company number (card page)     ${year}999999   invoice that is not there
The tray menu ends the program ("ukončit aplikaci").
TXT
# The browser engine refuses to run its sandbox as root; only the demo (never the program) allows that.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
"$program/mirvaklon"
