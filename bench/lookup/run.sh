#!/usr/bin/env bash
# Runs the document lookup benchmark of one build; it needs no display (scripts/bench.sh runs it
# before the desktop session).
#   bench/lookup/run.sh <build-dir>
# MV_BENCH_LOOKUP_ROUNDS (lookups of each kind per case, default 300), MV_BENCH_LOOKUP_BIG_ROUNDS
# (processes of each for the 50 MiB invoice, default 15).
set -euo pipefail
build=${1:?usage: run.sh <build-dir>}
bench=$build/bench/lookup/bench_lookup
if [ ! -x "$bench" ]; then
  echo "not built: $bench (it needs the tests, MV_TESTS=ON)" >&2
  exit 1
fi
"$bench" --rounds "${MV_BENCH_LOOKUP_ROUNDS:-300}" --big-rounds "${MV_BENCH_LOOKUP_BIG_ROUNDS:-15}"
