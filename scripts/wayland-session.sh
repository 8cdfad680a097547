#!/usr/bin/env bash
# Runs a command inside a throw-away headless Wayland session: a compositor with XWayland, a
# D-Bus session bus, a runtime folder of its own. The command gets WAYLAND_DISPLAY and DISPLAY
# (XWayland, with XAUTHORITY where the compositor asks for one); everything stops with it.
#   scripts/wayland-session.sh <command> [args...]
# MV_COMPOSITOR chooses the compositor:
#   sway (default)  sway 1.7;
#   mutter          mutter 43, GNOME's compositor, as in a GNOME session;
#   kwin            KWin 5.27 as in a Plasma session (XDG_CURRENT_DESKTOP=KDE), with the desktop
#                   portal and its KDE backend started on demand by the bus; the program named by
#                   MV_FAKE_INPUT_PROGRAM (an absolute path) may type keys through KWin's
#                   fake-input protocol.
# sway refuses to run as root. Started as root, the script runs the session and the command as
# the throw-away user mv-wayland (made when missing; the command's files must be readable by
# others, and the folders above the project's tree are opened to that user where they are
# closed), in mount and network namespaces of their own with a private /tmp, so that neither
# XWayland's display nor its sockets meet those of another session. Started as another user it
# takes namespaces of its own where the system allows them (a user namespace), else none.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
self="$here/$(basename "$0")"
user=mv-wayland

case "${MV_WAYLAND_STAGE:-}" in
'')
  if [ "$(id -u)" = 0 ]; then
    # Two sessions starting at once may both find the user missing.
    id -u "$user" >/dev/null 2>&1 \
      || useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" \
      || id -u "$user" >/dev/null
    # The user runs the project's programs: a folder above the tree that others may not pass
    # through (a clone in /root) lets that user, and only that user, pass.
    dir=$(dirname "$here")
    while [ "$dir" != / ]; do
      if ! runuser -u "$user" -- test -x "$dir" 2>/dev/null; then
        setfacl -m "u:$user:x" "$dir"
      fi
      dir=$(dirname "$dir")
    done
    exec env MV_WAYLAND_STAGE=namespace unshare --mount --net -- "$self" "$@"
  fi
  if unshare --user --map-current-user --mount --net -- true 2>/dev/null; then
    exec env MV_WAYLAND_STAGE=private unshare --user --map-current-user --mount --net -- "$self" "$@"
  fi
  exec env MV_WAYLAND_STAGE=session dbus-run-session -- "$self" "$@"
  ;;
namespace | private)
  # The namespaces' own /tmp; the project's tree and the working folder stay where they are when
  # they are under /tmp (a clone there). Loopback up, for commands that talk to servers of their own.
  mount --make-rprivate /
  keep=()
  for d in "$(dirname "$here")" "$here" "$PWD"; do
    case "$d" in /tmp/?*) keep+=("${d#/tmp/}") ;; esac
  done
  if [ ${#keep[@]} -gt 0 ]; then
    hold=/run/mv-wayland-tmp
    mkdir -p "$hold"
    mount --bind /tmp "$hold"
  fi
  mount -t tmpfs -o mode=1777 tmpfs /tmp
  # KWin's XWayland does not make the socket folder itself.
  install -d -m 1777 /tmp/.X11-unix
  for d in "${keep[@]}"; do
    mkdir -p "/tmp/$d"
    mount --bind "$hold/$d" "/tmp/$d"
  done
  ip link set lo up 2>/dev/null || true
  export TMPDIR=/tmp
  if [ "$MV_WAYLAND_STAGE" = namespace ]; then
    install -d -o "$user" -m 700 /tmp/home
    # The system's programs, not those of root's own folders (a python3 without GTK).
    exec runuser -u "$user" -- env MV_WAYLAND_STAGE=session HOME=/tmp/home USER="$user" LOGNAME="$user" \
      PATH=/usr/local/bin:/usr/bin:/bin \
      dbus-run-session -- "$self" "$@"
  fi
  exec env MV_WAYLAND_STAGE=session dbus-run-session -- "$self" "$@"
  ;;
session) ;;
*) echo "wayland-session: unknown stage $MV_WAYLAND_STAGE" >&2; exit 2 ;;
esac

# The session itself, as a user that is not root.
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET XAUTHORITY MV_WAYLAND_STAGE
XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/mv-wayland-runtime.XXXXXX")
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

fail() {
  echo "wayland-session: $1" >&2
  cat "$XDG_RUNTIME_DIR/compositor.log" >&2
  exit 1
}

compositor=${MV_COMPOSITOR:-sway}
case "$compositor" in
sway)
  cat >"$XDG_RUNTIME_DIR/sway.config" <<'EOF'
xwayland force
output HEADLESS-1 resolution 1280x800
EOF
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway --config "$XDG_RUNTIME_DIR/sway.config" >"$XDG_RUNTIME_DIR/compositor.log" 2>&1 &
  pids+=($!)
  ;;
kwin)
  # Folders of its own: KWin's shortcut registry and the service cache live there.
  export XDG_CONFIG_HOME=$XDG_RUNTIME_DIR/config XDG_DATA_HOME=$XDG_RUNTIME_DIR/data \
    XDG_CACHE_HOME=$XDG_RUNTIME_DIR/cache
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME"
  # KWin lets a program use a restricted protocol when its desktop file says so.
  if [ -n "${MV_FAKE_INPUT_PROGRAM:-}" ]; then
    cat >"$XDG_DATA_HOME/applications/mv-fake-input.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Test key presses
Exec=$MV_FAKE_INPUT_PROGRAM
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
EOF
  fi
  kbuildsycoca5 --noincremental >/dev/null 2>&1
  # The installed binary carries a file capability (cap_sys_resource) that a container may not
  # grant, and then it cannot start; a copy has none. Its name must still end in kwin_wayland.
  mkdir -p "$XDG_RUNTIME_DIR/bin"
  cp /usr/bin/kwin_wayland "$XDG_RUNTIME_DIR/bin/kwin_wayland"
  export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland
  "$XDG_RUNTIME_DIR/bin/kwin_wayland" --virtual --xwayland --socket wayland-mv --width 1280 --height 800 \
    >"$XDG_RUNTIME_DIR/compositor.log" 2>&1 &
  pids+=($!)
  ;;
mutter)
  # GNOME's compositor alone, as in a GNOME session (XDG_CURRENT_DESKTOP=GNOME).
  export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
  mutter --headless --wayland --virtual-monitor 1280x800 --wayland-display wayland-mv \
    >"$XDG_RUNTIME_DIR/compositor.log" 2>&1 &
  pids+=($!)
  ;;
*) echo "wayland-session: unknown compositor $compositor" >&2; exit 2 ;;
esac

# The compositor's socket, then XWayland with its window manager (which passes the clipboard
# between X11 and Wayland).
socket=
for _ in $(seq 1 300); do
  for s in "$XDG_RUNTIME_DIR"/wayland-*; do
    [ -S "$s" ] && socket=$(basename "$s") && break
  done
  [ -n "$socket" ] && break
  kill -0 "${pids[0]}" 2>/dev/null || break
  sleep 0.05
done
[ -n "$socket" ] || fail "$compositor did not start"
export WAYLAND_DISPLAY=$socket
display=
for _ in $(seq 1 300); do
  # KWin and mutter hand their X clients a cookie file of their own.
  for a in "$XDG_RUNTIME_DIR"/xauth_* "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*; do
    [ -f "$a" ] && export XAUTHORITY=$a
  done
  for s in /tmp/.X11-unix/X*; do
    [ -S "$s" ] && display=":${s##*/X}" && break
  done
  [ -n "$display" ] && DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    && break
  sleep 0.05
done
[ -n "$display" ] || fail "XWayland did not start"
export DISPLAY=$display

if [ "$compositor" = kwin ]; then
  # The portal's KDE backend, started by the bus on demand, is a Qt 5 program that must speak
  # Wayland; our own programs choose XWayland themselves.
  dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XAUTHORITY XDG_RUNTIME_DIR \
    XDG_CURRENT_DESKTOP XDG_SESSION_TYPE XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME \
    QT_QPA_PLATFORM=wayland
fi

status=0
"$@" || status=$?
exit $status
