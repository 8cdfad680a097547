#!/usr/bin/env bash
# Runs a command inside a throw-away desktop session: a virtual X server (xvfb-run -a picks a free
# display), a D-Bus session bus with the accessibility bus, openbox as window manager, trayer as
# the notification-area host and xcompmgr for window opacity. Everything stops with the command.
#   scripts/test-session.sh <command> [args...]
# MV_SCREEN sets the screen's size (default 1280x1024). MV_MONITORS splits it into RandR monitors,
# one `xrandr --setmonitor` argument list per entry, entries separated by ",", a "*" before the
# name marks the primary one; the first should take over the output "screen", e.g.
#   MV_SCREEN=2048x768 MV_MONITORS="LEFT 1024/270x768/203+0+0 screen,*RIGHT 1024/270x768/203+1024+0 none"
# MV_LAYOUT gives setxkbmap's arguments for the keyboard (the server's default is a US keyboard),
# e.g. MV_LAYOUT=cz.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${MV_IN_SESSION:-}" != 1 ]; then
  export MV_IN_SESSION=1
  # An X11 desktop: started from a Wayland session, the program would watch that session's
  # clipboard rather than this one's.
  unset WAYLAND_DISPLAY WAYLAND_SOCKET
  # Without -noreset the server would forget the monitors when xrandr, its only client, leaves.
  exec xvfb-run -a -s "-screen 0 ${MV_SCREEN:-1280x1024}x24 -nolisten tcp${MV_MONITORS:+ -noreset}" \
    dbus-run-session -- "$here/test-session.sh" "$@"
fi

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/mv-runtime.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"

# The monitors first: the window manager and the tray host lay out by them when they start.
if [ -n "${MV_MONITORS:-}" ]; then
  IFS=',' read -ra monitors <<<"$MV_MONITORS"
  for m in "${monitors[@]}"; do
    read -ra args <<<"$m"
    xrandr --setmonitor "${args[@]}" >/dev/null
  done
fi

openbox --sm-disable >/dev/null 2>&1 & pids+=($!)
xcompmgr -n >/dev/null 2>&1 & pids+=($!)
# the accessibility bus registers itself on the session bus
if [ -x /usr/libexec/at-spi-bus-launcher ]; then
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & pids+=($!)
fi
trayer --edge top --align right --widthtype pixel --width 200 --height 32 --transparent false \
  >/dev/null 2>&1 & pids+=($!)

# wait until the window manager and the tray host are up
for _ in $(seq 1 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    && xwininfo -root -tree 2>/dev/null | grep -q '"panel"' && break
  sleep 0.05
done

# The keyboard last: the clients now running keep the server from resetting it.
if [ -n "${MV_LAYOUT:-}" ]; then
  read -ra layout <<<"$MV_LAYOUT"
  setxkbmap "${layout[@]}"
fi

status=0
"$@" || status=$?
exit $status
