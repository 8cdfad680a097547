#!/usr/bin/env bash
# Runs the partner search benchmark of one build (scripts/bench.sh provides the session).
#   bench/partner/run.sh <build-dir>
# MV_BENCH_PARTNERS (rows, default 100000), MV_BENCH_ROUNDS (refreshes and bare fetches each,
# default 15).
set -euo pipefail
build=${1:?usage: run.sh <build-dir>}
"$build/bench/partner/bench_partner" --rows "${MV_BENCH_PARTNERS:-100000}" --rounds "${MV_BENCH_ROUNDS:-15}"
