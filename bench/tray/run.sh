#!/usr/bin/env bash
# Runs the tray shell benchmarks of one build inside a desktop session with trayer as the tray
# host (scripts/bench.sh provides it).
#   bench/tray/run.sh <build-dir>
# MV_BENCH_TRAY_STARTS (starts of each program, default 15), MV_BENCH_TRAY_IDLE_STARTS (of
# those, how many also wait 10 s idle, default 3), MV_BENCH_CLIPBOARD_CHANGES (clipboard changes
# each, default 300).
set -euo pipefail
build=${1:?usage: run.sh <build-dir>}
here=$build/bench/tray
status=0
"$here/bench_tray_start" --program-dir "$build/program" --bare "$here/bench_bare_tray" \
  --rounds "${MV_BENCH_TRAY_STARTS:-15}" --idle-rounds "${MV_BENCH_TRAY_IDLE_STARTS:-3}" || status=1
echo
"$here/bench_clipboard" --repetitions "${MV_BENCH_CLIPBOARD_CHANGES:-300}" || status=1
exit $status
