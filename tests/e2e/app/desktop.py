"""What a user does and sees on the test session's desktop: the program started from a throw-away
program folder, its tray icon, its tray menu (read through the accessibility bus), its windows,
the clipboard and the keyboard."""
import ctypes
import os
import shutil
import subprocess
import tempfile
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib  # noqa: E402

PROGRAM_DIR = os.environ['MV_PROGRAM_DIR']


def wait_until(condition, timeout=5.0, step=0.05):
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            return value
        pump(step)


def pump(seconds):
    """Lets the accessibility events in while waiting."""
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while ctx.iteration(False):
            pass
        time.sleep(0.01)


def xdotool(*args, check=True):
    return subprocess.run(['xdotool', *args], capture_output=True, text=True, check=check)


def windows_named(name):
    r = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^' + name + '$'],
                       capture_output=True, text=True)
    return [w for w in r.stdout.split()]


def window_geometry(window):
    """(x, y, width, height) of a window's client area on the screen, or None once it is gone
    (a window may close between the search that found it and this question)."""
    r = subprocess.run(['xwininfo', '-id', str(window)], capture_output=True, text=True)
    values = dict(line.strip().partition(':')[::2] for line in r.stdout.splitlines())
    try:
        return tuple(int(values[key]) for key in ('Absolute upper-left X', 'Absolute upper-left Y', 'Width', 'Height'))
    except (KeyError, ValueError):
        return None


# xclip stays in the background as the clipboard's owner: it must not hold the runner's output open.
def copy_text(text):
    subprocess.run(['xclip', '-selection', 'clipboard', '-i'], input=text.encode(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def copy_image(path):
    subprocess.run(['xclip', '-selection', 'clipboard', '-t', 'image/png', '-i', path], check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class ProgramFolder:
    """A copy of the built program folder in a temporary place, as a user unpacks it."""

    def __init__(self, ini=None):
        self.path = tempfile.mkdtemp(prefix='mirvaklon-e2e-')
        shutil.copytree(PROGRAM_DIR, self.path, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns('*.INI', '*.pdf.*', 'fa.pdf', 'obj.pdf', 'sml.pdf'))
        self.ini = os.path.join(self.path, 'mirvaklon.INI')
        if ini is not None:
            with open(self.ini, 'w', encoding='utf-8') as f:
                f.write(ini)
        self.process = None

    def start(self):
        # Tests run as root, where the browser engine needs its sandbox off.
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QTWEBENGINE_DISABLE_SANDBOX='1')
        self.process = subprocess.Popen([os.path.join(self.path, 'mirvaklon')], env=env)
        return self.process

    def run_again(self, timeout=5):
        """A second start of the same executable; its exit code."""
        return subprocess.run([os.path.join(self.path, 'mirvaklon')], timeout=timeout).returncode

    def read_ini(self):
        try:
            with open(self.ini, encoding='utf-8') as f:
                return f.read()
        except FileNotFoundError:
            return None

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.path, ignore_errors=True)


def _tree(window='-root'):
    """The window tree; a window that goes away during the walk makes xwininfo fail, so ask again."""
    args = ['xwininfo', '-tree'] + (['-root'] if window == '-root' else ['-id', window])
    for _ in range(5):
        r = subprocess.run(args, capture_output=True, text=True)
        if r.returncode == 0:
            break
        time.sleep(0.02)
    return r.stdout.splitlines()


def tray_icons():
    """Geometry (x, y, w, h) of every icon of our program that the tray host has embedded."""
    panels = [line.split()[0] for line in _tree() if '("panel" "trayer")' in line]
    icons = []
    for panel in panels:
        for line in _tree(panel):
            line = line.strip()
            if '("mirvaklon" "mirvaklon")' in line:
                # e.g. 0x800006 "mirvaklon": ("mirvaklon" "mirvaklon")  22x30+0+0  +1257+1
                parts = line.split()
                w, h = (int(v) for v in parts[-2].split('+')[0].split('x'))
                ax, ay = (int(v) for v in parts[-1].lstrip('+').split('+'))
                icons.append((ax, ay, w, h))
    return icons


class MenuReader:
    """Reads a pop-up menu through the accessibility bus: the item that gets the focus leads to
    its menu, whose items give their captions and enabled states.

    Make it before the program starts: a program learns the events its readers listen to when it
    joins the bus, and may miss the notice of a listener that comes while it is still starting."""

    def __init__(self):
        self.focused = []
        self.listener = Atspi.EventListener.new(self._on_event)
        self.listener.register('object:state-changed:focused')

    def _on_event(self, event):
        try:
            if event.detail1 == 1 and event.source.get_role_name() == 'menu item':
                self.focused.append(event.source)
        except GLib.Error:
            pass  # an object that went away meanwhile

    def open_tray_menu(self, icon):
        """Opens the menu with a right click and gives its first item the focus with Down.

        A busy machine may show the menu later than the key arrives; such a key goes to the window
        that has the focus, and Down is pressed again until an item of the menu takes it."""
        x, y, w, h = icon
        self.focused.clear()
        xdotool('mousemove', str(x + w // 2), str(y + h // 2), 'click', '3')
        pump(0.3)
        for _ in range(6):
            xdotool('key', 'Down')
            if wait_until(lambda: self.focused, timeout=1.5):
                break
        return self.focused

    def choose(self, icon, caption):
        """Opens the menu and chooses the item with the caption by the keyboard; False when the
        menu did not open or the item was not reached."""
        if not self.open_tray_menu(icon):
            return False
        for _ in range(8):
            if self.focused[-1].get_name() == caption:
                xdotool('key', 'Return')
                return True
            xdotool('key', 'Down')
            pump(0.2)
        return False

    def items(self):
        """[(caption, enabled)] of the open menu, top to bottom, separators left out."""
        menu = self.focused[-1].get_parent()
        result = []
        for i in range(menu.get_child_count()):
            child = menu.get_child_at_index(i)
            if child.get_role_name() != 'menu item':
                continue
            enabled = child.get_state_set().contains(Atspi.StateType.ENABLED)
            result.append((child.get_name(), enabled))
        return result

    def close(self):
        xdotool('key', 'Escape')
        pump(0.2)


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
