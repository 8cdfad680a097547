#!/usr/bin/env bash
# Installs what is missing, builds, lays out a demo program folder in demo/ and starts the program.
# Uses the current X display when DISPLAY is set; otherwise a throw-away virtual desktop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
bash scripts/build.sh release

demo="$root/demo"
mkdir -p "$demo"
cp -f build/program/mirvaklon build/program/mirvaklon.pdf build/program/index.html "$demo/"

if [ -z "${DISPLAY:-}" ] && [ "${MV_IN_SESSION:-}" != 1 ]; then
  echo "No X display: starting a virtual one (Xvfb, openbox, trayer)."
  exec scripts/test-session.sh bash -c '
    echo "Virtual display: $DISPLAY  (screenshot: DISPLAY=$DISPLAY import -window root shot.png)"
    exec "$0" "$@"' "$root/scripts/run.sh"
fi

year=$(date +%Y)
if [ ! -f "$demo/mirvaklon.INI" ]; then
  cat > "$demo/mirvaklon.INI" <<INI
[TForm4]
Edit1_Text=12345679
CheckBox1_Checked=True
CheckBox2_Checked=True
CheckBox3_Checked=True
CheckBox5_Checked=True
RadioGroup1_ItemIndex=1
RadioGroup2_ItemIndex=1
RadioGroup3_ItemIndex=1
INI
fi

cat <<TXT
Program folder: $demo
Copy one of these numbers (e.g. echo -n NUMBER | xclip -selection clipboard):
  company number (card page):  12345679
  invoice number:              ${year}000123
The tray icon's menu ends the program ("ukončit aplikaci").
TXT
exec "$demo/mirvaklon"
