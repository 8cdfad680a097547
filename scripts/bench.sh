#!/usr/bin/env bash
# Builds the release flavour and runs every benchmark (each bench/<name>/run.sh) inside a
# throw-away desktop session. Each figure is printed as a ratio against a baseline measured in the
# same run, with its target; a missed target is reported, not an error. The exit code is non-zero
# only when a benchmark could not measure.
# The document lookup benchmarks (bench/lookup, bench/network) need no display: they run first,
# outside the session.
#   scripts/bench.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != --in-session ]; then
  # Benchmark folders are found when the build is configured: look again for new ones.
  if [ -f "$root/build/build.ninja" ]; then
    cmake "$root/build" >/dev/null
  fi
  bash "$root/scripts/build.sh" release
  # Document lookups: throw-away MariaDB servers on loopback, no display.
  lookup_status=0
  for name in lookup network; do
    echo "== $name"
    bash "$root/bench/$name/run.sh" "$root/build" || lookup_status=1
    echo
  done
  MV_BENCH_LOOKUP_STATUS=$lookup_status exec "$root/scripts/test-session.sh" "$root/scripts/bench.sh" --in-session
fi

status=${MV_BENCH_LOOKUP_STATUS:-0}
for run in "$root"/bench/*/run.sh; do
  [ -e "$run" ] || continue
  case "$run" in
    "$root/bench/lookup/run.sh" | "$root/bench/network/run.sh") continue ;;   # ran before the session
  esac
  echo "== $(basename "$(dirname "$run")")"
  bash "$run" "$root/build" || status=1
  echo
done
exit $status
