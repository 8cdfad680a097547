#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted as .clang-format says (Debian's
# clang-format). scripts/check-format.sh --fix formats them in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The source folders only: build trees and demo folders hold no sources of ours.
mapfile -t files < <(find src tests bench resources \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "check-format: the files above are not formatted; run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
