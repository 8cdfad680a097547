#!/usr/bin/env bash
# Runs the preview benchmarks of one build inside a desktop session (scripts/bench.sh provides
# it), with a local MariaDB of the sample data (scripts/local-db.sh) in a throw-away folder.
#   bench/preview/run.sh <build-dir>
# MV_BENCH_PREVIEW_ROUNDS: measured rounds of the PDF figure (default 20); the memory and card
# figures take a quarter and a fifth of it.
# MV_BENCH_PREVIEW_FIGURES: which figures to run (default "pdf memory card").
set -euo pipefail
build=$(cd "${1:?usage: run.sh <build-dir>}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$build/bench/preview

db=$(mktemp -d /tmp/mv-bench-preview-db.XXXXXX)
cleanup() {
  bash "$root/scripts/local-db.sh" stop "$db" >/dev/null 2>&1 || true
  rm -rf "$db"
}
trap cleanup EXIT
port=$(bash "$root/scripts/local-db.sh" start "$db" | tail -n1)
password=$(sed -n "s/.*IDENTIFIED BY '\([^']*\)'.*/\1/p" "$root/tests/data/brinol.sql" | head -n1)

# The browser engine refuses to run its sandbox as root; only benchmarks and tests allow that.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

args=(--db-port "$port" --db-password "$password" --program-dir "$build/program"
      --clip-owner "$build/bench/tray/bench_clip_owner" --bare-web "$here/bench_bare_web"
      --rounds "${MV_BENCH_PREVIEW_ROUNDS:-20}")
status=0
for figure in ${MV_BENCH_PREVIEW_FIGURES:-pdf memory card}; do
  "$here/bench_preview" "$figure" "${args[@]}" 2> >(grep -v -e '^  \*' -e '^Init Parameters' -e '^$' >&2) || status=1
done
exit $status
