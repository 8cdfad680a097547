#!/usr/bin/env bash
# Configures and builds one flavour of the project.
#   scripts/build.sh [release|debug|asan|fuzz]   (default: release)
# Build folders: build/ (release), build-debug/, build-asan/, build-fuzz/. The ready program
# folder of the release build is build/program/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
jobs=${MV_JOBS:-$(nproc)}

case "$flavour" in
  release) dir=build;       args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  debug)   dir=build-debug; args=(-DCMAKE_BUILD_TYPE=Debug) ;;
  asan)    dir=build-asan;  args=(-DCMAKE_BUILD_TYPE=Debug -DMV_SANITIZE=ON -DMV_BENCH=OFF) ;;
  fuzz)    dir=build-fuzz;  args=(-DCMAKE_BUILD_TYPE=Debug -DMV_FUZZ=ON -DMV_BENCH=OFF
                                  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac

if [ ! -f "$root/$dir/build.ninja" ]; then
  cmake -S "$root" -B "$root/$dir" -G Ninja "${args[@]}"
fi
if [ "$flavour" = fuzz ]; then
  cmake --build "$root/$dir" -j "$jobs" --target fuzzers
else
  cmake --build "$root/$dir" -j "$jobs"
fi
