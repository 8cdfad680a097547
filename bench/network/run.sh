#!/usr/bin/env bash
# Runs the round-trip benchmark of one build; it needs no display (scripts/bench.sh runs it before
# the desktop session).
#   bench/network/run.sh <build-dir>
# MV_BENCH_NETWORK_ROUNDS: measured lookups of each kind (default 9).
set -euo pipefail
build=${1:?usage: run.sh <build-dir>}
bench=$build/bench/network/bench_network
if [ ! -x "$bench" ]; then
  echo "not built: $bench (it needs the tests, MV_TESTS=ON)" >&2
  exit 1
fi
"$bench" --rounds "${MV_BENCH_NETWORK_ROUNDS:-9}"
