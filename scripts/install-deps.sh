#!/usr/bin/env bash
# Installs every Debian package the build, the demo and the tests use. Idempotent and quick when all is there.
set -euo pipefail

BUILD_PKGS=(
  cmake ninja-build g++ pkg-config clang clang-format openssl
  qt6-base-dev qt6-base-dev-tools qt6-pdf-dev qt6-webengine-dev
  libmariadb-dev libssl-dev libatspi2.0-dev libglib2.0-dev libx11-dev libxcb1-dev libgtest-dev
  libsm-dev libice-dev   # the desktop tests' session manager
  libxcb-xfixes0-dev   # the desktop tests' clipboard manager that refills an emptied clipboard
  libwayland-dev libwayland-bin   # the Wayland clipboard backend: libwayland-client, wayland-scanner
  fonts-dejavu-core
)
TEST_PKGS=(
  xvfb xauth openbox trayer xcompmgr xdotool xclip x11-utils imagemagick
  x11-xserver-utils   # xrandr: the two-monitor desktop tests make their monitors with it
  x11-xkb-utils   # setxkbmap: the keyboard tests type on a Czech layout
  dbus at-spi2-core python3-gi gir1.2-gtk-3.0 gir1.2-atspi-2.0
  mariadb-server-core mariadb-client-core
  qt6-qpa-plugins libqt6svg6 procps psmisc
  xdg-utils file
  libnss3-tools   # certutil: a test trusts its own certificate authority for the browser engine
  copyq   # a clipboard manager beside the program
  # the Wayland tests' session (scripts/wayland-session.sh): headless sway with XWayland, Wayland
  # programs that copy, loopback in its network namespace
  sway xwayland wl-clipboard iproute2
  acl   # setfacl: the session's user may pass through a closed folder above the tree (/root)
  # A KWin Wayland session with its desktop portal (the hot key through global shortcuts) and
  # the fake-input protocol the key presses go through.
  kwin-wayland xdg-desktop-portal xdg-desktop-portal-kde qtwayland5 plasma-wayland-protocols
  libkf5service-bin   # kbuildsycoca5: KWin finds the test's key program by its desktop file
  mutter   # GNOME's compositor, headless, for the Wayland tests of a GNOME session
)
# The Debian package (scripts/test-package.sh): its build, its checks, the users its tests make
# (useradd, runuser) and the display access they get (xhost).
PACKAGE_PKGS=(
  debhelper dpkg-dev fakeroot lintian desktop-file-utils appstream man-db passwd util-linux
)
# The Win32 backends: cross compiler, Wine (64-bit only) to run their tests, GoogleTest's sources.
WIN32_PKGS=(
  g++-mingw-w64-x86-64-posix wine64 googletest
)

missing=()
for p in "${BUILD_PKGS[@]}" "${TEST_PKGS[@]}" "${PACKAGE_PKGS[@]}" "${WIN32_PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
