#!/usr/bin/env bash
# Runs a command inside a throw-away desktop session: a virtual X server (xvfb-run -a picks a free
# display), a D-Bus session bus with the accessibility bus, openbox as window manager, trayer as
# the notification-area host and xcompmgr for window opacity. Everything stops with the command.
#   scripts/test-session.sh <command> [args...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${MV_IN_SESSION:-}" != 1 ]; then
  export MV_IN_SESSION=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    dbus-run-session -- "$here/test-session.sh" "$@"
fi

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/mv-runtime.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"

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

status=0
"$@" || status=$?
exit $status
