# shellcheck shell=bash
# The demo's pieces, shared by scripts/run.sh and scripts/screenshots.sh (source this file):
#   demo_start <folder>   lays out <folder>/program (the built program and a settings file),
#                         starts the local MariaDB with the sample data in <folder>/db and the
#                         stand-in card page server; sets demo_program, demo_db_port, demo_web_port
#   demo_stop             stops the card page server and the database again
# Run from the project's root, after the release build.

demo_start() {
  demo_folder=$1
  demo_program="$demo_folder/program"
  mkdir -p "$demo_program"
  cp -f build/program/mirvaklon build/program/mirvaklon.pdf build/program/index.html "$demo_program/"
  if [ -d build/program/plugins ]; then cp -rf build/program/plugins "$demo_program/"; fi

  demo_db_port=$(bash scripts/local-db.sh start "$demo_folder/db")
  demo_web_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  python3 tests/e2e/support/cardserver.py "$demo_web_port" & demo_web_pid=$!

  local password
  password=$(sed -n "s/.*IDENTIFIED BY '\([^']*\)'.*/\1/p" tests/data/brinol.sql | head -n1)
  cat > "$demo_program/mirvaklon.INI" <<INI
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
SQLport=$demo_db_port
User=aujczrwpung
Database=brinol
Password=$password
SslMode=VERIFY_IDENTITY
SslCa=$demo_folder/db/tls/ca.pem
[http]
Skripty=http://127.0.0.1:$demo_web_port/tarvel
INI
}

demo_stop() {
  if [ -n "${demo_web_pid:-}" ]; then kill "$demo_web_pid" 2>/dev/null || true; fi
  if [ -n "${demo_folder:-}" ]; then bash scripts/local-db.sh stop "$demo_folder/db" >/dev/null 2>&1 || true; fi
}
