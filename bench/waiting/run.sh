#!/usr/bin/env bash
# Tray menu latency while a lookup waits on a stopped server, against an idle program, inside a
# desktop session with trayer as the tray host (scripts/bench.sh provides it).
#   bench/waiting/run.sh <build-dir>
# MV_BENCH_MENU_OPENINGS (openings of each menu, default 20).
set -euo pipefail
build=${1:?usage: run.sh <build-dir>}
root=$(cd "$(dirname "$0")/../.." && pwd)
MV_PROGRAM_DIR="$build/program" PYTHONPATH="$root/tests/e2e" \
  exec /usr/bin/python3 "$root/bench/waiting/menu_latency.py" "${MV_BENCH_MENU_OPENINGS:-20}"
