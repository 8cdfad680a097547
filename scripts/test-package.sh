#!/usr/bin/env bash
# The Debian package: builds it from a copy of the working tree (build-package/), checks it with
# lintian, desktop-file-validate and appstreamcli, checks that every place carrying the version
# agrees with CMake's, installs it, runs the installed program's desktop tests
# (tests/e2e/package/) and purges it again, checking that nothing of it stays behind.
# Root only (it installs the package); scripts/test.sh runs it after the release tests.
#   MV_PACKAGE_JOBS   parallel jobs of the package build (default: every core)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

fail() { echo "test-package: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "needs root: it installs and purges the package"

version=$(sed -nE 's/^project\(mirvaklon VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
arch=$(dpkg --print-architecture)
out=$root/build-package
src=$out/mirvaklon-$version
deb=$out/mirvaklon_${version}_${arch}.deb

echo "== package: build"
# A copy of the working tree (tracked and new files, not the ignored ones). The package's CMake
# tree of an earlier run is kept; the copy is brought up to date file by file, by content, so
# that what changed is newer than everything built before and nothing else is touched.
mkdir -p "$src"
stage=$out/stage
rm -rf "$stage" "$out"/mirvaklon_* && mkdir -p "$stage"
git ls-files -z --cached --others --exclude-standard \
  | tar --null --ignore-failed-read -T - -cf - | tar -C "$stage" -xf -
(cd "$stage" && find . -type f -print0) | while IFS= read -r -d '' f; do
  cmp -s "$stage/$f" "$src/$f" || { mkdir -p "$(dirname "$src/$f")" && cp "$stage/$f" "$src/$f"; }
done
# Whatever is not in the working tree goes, the earlier run's debhelper stamps too.
(cd "$src" && find . -path './obj-*' -prune -o -type f -print0) | while IFS= read -r -d '' f; do
  [ -e "$stage/$f" ] || rm -f "$src/$f"
done
rm -rf "$stage"
# Without the cleaning first (-nc) when there is a kept tree: the clean would remove it.
clean=()
if compgen -G "$src/obj-*" >/dev/null; then clean=(-nc); fi
start=$(date +%s)
(cd "$src" && DEB_BUILD_OPTIONS="parallel=${MV_PACKAGE_JOBS:-$(nproc)} nocheck" \
  dpkg-buildpackage -b -us -uc "${clean[@]}") >"$out/build.log" 2>&1 || { tail -n 40 "$out/build.log"; fail "package build failed (build-package/build.log)"; }
echo "package built in $(($(date +%s) - start)) s: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
[ -f "$deb" ] || fail "no $deb"

echo "== package: lintian"
lintian --fail-on error,warning --display-info "$out"/mirvaklon_"${version}"_"${arch}".changes

echo "== package: desktop entries and metainfo"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
desktop-file-validate "$tree/usr/share/applications/mirvaklon.desktop"
desktop-file-validate "$tree/etc/xdg/autostart/mirvaklon.desktop"
metainfo=$(ls "$tree"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo"

echo "== package: one version everywhere"
check_version() {
  [ "$2" = "$version" ] || fail "$1 says \"$2\", CMakeLists.txt says \"$version\""
  echo "$1: $2"
}
check_version debian/changelog "$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)"
check_version "the package" "$(dpkg-deb -f "$deb" Version)"
check_version "the man page" "$(zcat "$tree/usr/share/man/man1/mirvaklon.1.gz" | sed -nE 's/^\.TH .*"mirvaklon ([^"]+)".*/\1/p')"
check_version "the metainfo" "$(sed -nE 's/.*<release version="([^"]+)".*/\1/p' "$metainfo" | head -n 1)"
check_version "mirvaklon --version" "$("$tree/usr/lib/mirvaklon/mirvaklon" --version | sed -n 's/^mirvaklon //p')"

echo "== package: install"
export DEBIAN_FRONTEND=noninteractive
installed() { dpkg-query -W -f='${Status}' mirvaklon 2>/dev/null | grep -qv 'not-installed'; }
# What an earlier run left (the same version would not be installed again).
installed && apt-get purge -y -q mirvaklon
apt-get install -y -q "$deb"
dpkg -L mirvaklon >"$out/files.txt"

failed=0
run_tests() {
  MV_PROGRAM_DIR=/usr/lib/mirvaklon PYTHONPATH="$root/tests/e2e" QTWEBENGINE_DISABLE_SANDBOX=1 \
    bash scripts/test-session.sh /usr/bin/python3 "$@" -v || failed=1
}
echo "== package: the installed program on a desktop"
run_tests "$root/tests/e2e/package/test_installed.py"

echo "== package: purge"
MV_PACKAGE_FILES="$out/files.txt" run_tests "$root/tests/e2e/package/test_purge.py"
# The machine is left without the package whatever happened above.
if installed; then
  apt-get purge -y -q mirvaklon >/dev/null
  failed=1
fi
[ "$failed" = 0 ] || fail "the installed package's tests failed"
echo "package: all checks passed"
