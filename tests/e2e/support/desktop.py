"""What a user does and sees on the test session's desktop: the keyboard and the pointer (xdotool),
the clipboard (xclip), windows and their places, the program's tray icons, and waiting while the
accessibility events come in."""
import ctypes
import subprocess
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import GLib  # noqa: E402


def pump(seconds):
    """Lets the accessibility events in while waiting."""
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while ctx.iteration(False):
            pass
        time.sleep(0.01)


def wait_until(condition, timeout=5.0, step=0.05):
    """The condition's first true value, or its last value once the time is up."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            return value
        pump(step)


def xdotool(*args, check=True):
    return subprocess.run(['xdotool', *args], capture_output=True, text=True, check=check)


def windows_named(name):
    """The visible windows whose title is exactly the name."""
    return xdotool('search', '--onlyvisible', '--name', '^' + name + '$', check=False).stdout.split()


def active_window():
    return xdotool('getactivewindow', check=False).stdout.strip()


def window_geometry(window):
    """(x, y, width, height) of a window's client area on the screen, or None once it is gone
    (a window may close between the search that found it and this question)."""
    r = subprocess.run(['xwininfo', '-id', str(window)], capture_output=True, text=True)
    values = dict(line.strip().partition(':')[::2] for line in r.stdout.splitlines())
    try:
        return tuple(int(values[key]) for key in ('Absolute upper-left X', 'Absolute upper-left Y', 'Width', 'Height'))
    except (KeyError, ValueError):
        return None


def x_property(name, window=None):
    """The numbers of a window's property (of the root window without one); [] while it is not set."""
    out = subprocess.run(['xprop'] + (['-root'] if window is None else ['-id', window]) + [name],
                         capture_output=True, text=True).stdout
    return [int(v) for v in out.split('=')[-1].replace(',', ' ').split()] if '=' in out else []


def work_area():
    """(x, y, width, height) of the screen less the panels' strips, as the window manager says."""
    return tuple(x_property('_NET_WORKAREA')[:4])


# xclip stays in the background as the clipboard's owner: it must not hold the runner's output open.
def copy_text(text):
    subprocess.run(['xclip', '-selection', 'clipboard', '-i'], input=text.encode(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def empty_clipboard():
    """Takes the clipboard from its owner and leaves it with none, as a new session starts."""
    x = ctypes.CDLL('libX11.so.6')
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    x.XSetSelectionOwner(display, x.XInternAtom(display, b'CLIPBOARD', 0), 0, 0)   # None, CurrentTime
    x.XSync(display, 0)
    x.XCloseDisplay(display)


def copy_image(path):
    subprocess.run(['xclip', '-selection', 'clipboard', '-t', 'image/png', '-i', path], check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def _tree(window='-root'):
    """The window tree; a window that goes away during the walk makes xwininfo fail, so ask again."""
    args = ['xwininfo', '-tree'] + (['-root'] if window == '-root' else ['-id', window])
    for _ in range(5):
        r = subprocess.run(args, capture_output=True, text=True)
        if r.returncode == 0:
            break
        time.sleep(0.02)
    return r.stdout.splitlines()


def visible_windows(pid):
    """The windows of one process that are on the screen."""
    return set(xdotool('search', '--onlyvisible', '--pid', str(pid), check=False).stdout.split())


def right_click_menu(icon, pid, step=0.01):
    """Right-clicks a tray icon of the process; (seconds from the click until a new window of the
    process, its menu, was on the screen, that window), or None when none came."""
    before = visible_windows(pid)
    x, y, w, h = icon
    xdotool('mousemove', str(x + w // 2), str(y + h // 2))
    start = time.monotonic()
    xdotool('click', '3')
    opened = wait_until(lambda: visible_windows(pid) - before, timeout=10, step=step)
    return (time.monotonic() - start, opened.pop()) if opened else None


def close_menu(menu, pid):
    """Closes an open menu with Escape; False when it stayed."""
    xdotool('key', 'Escape')
    closed = wait_until(lambda: menu not in visible_windows(pid), timeout=5)
    # The toolkit takes a click on the icon just after its menu closed for the closing one.
    pump(0.3)
    return closed


def tray_icons(pid=None):
    """Geometry (x, y, w, h) of every icon of our program that the tray host has embedded; only
    the icon of one process when its pid is given."""
    panels = [line.split()[0] for line in _tree() if '("panel" "trayer")' in line]
    icons = []
    for panel in panels:
        for line in _tree(panel):
            line = line.strip()
            if '("mirvaklon" "mirvaklon")' in line:
                # e.g. 0x800006 "mirvaklon": ("mirvaklon" "mirvaklon")  22x30+0+0  +1257+1
                parts = line.split()
                if pid is not None and xdotool('getwindowpid', str(int(parts[0], 16)),
                                               check=False).stdout.strip() != str(pid):
                    continue
                w, h = (int(v) for v in parts[-2].split('+')[0].split('x'))
                ax, ay = (int(v) for v in parts[-1].lstrip('+').split('+'))
                icons.append((ax, ay, w, h))
    return icons


class KeyGrabber:
    """Another X client that holds a key combination, as another program may."""

    ControlMask = 1 << 2
    Mod1Mask = 1 << 3

    def __init__(self, keysym_name, modifiers):
        self.x = ctypes.CDLL('libX11.so.6')
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                                    ctypes.c_int, ctypes.c_int, ctypes.c_int]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(None)
        root = self.x.XDefaultRootWindow(self.display)
        keycode = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(keysym_name.encode()))
        self.x.XGrabKey(self.display, keycode, modifiers, root, 1, 1, 1)
        self.x.XSync(self.display, 0)

    def release(self):
        self.x.XCloseDisplay(self.display)
