#!/usr/bin/env bash
# Runs the focused-field capture benchmarks of one build inside a desktop session with the
# accessibility bus (scripts/bench.sh provides it).
#   bench/capture/run.sh <build-dir>
# MV_BENCH_CAPTURES (captures and bare reads each, default 200), MV_BENCH_HUNG (hot-key presses
# with a stopped program in front, default 10).
set -euo pipefail
build=${1:?usage: run.sh <build-dir>}
"$build/bench/capture/bench_capture" --repetitions "${MV_BENCH_CAPTURES:-200}" \
  --hung-repetitions "${MV_BENCH_HUNG:-10}"
