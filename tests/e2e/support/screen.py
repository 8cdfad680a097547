"""The screen's pixels as the user sees them, and tests of their colours."""
import re
import subprocess


def screen_size():
    info = subprocess.run(['xwininfo', '-root'], capture_output=True, text=True).stdout
    return int(re.search(r'Width:\s+(\d+)', info).group(1)), int(re.search(r'Height:\s+(\d+)', info).group(1))


def screenshot(x, y, w, h):
    """RGB pixels of a part of the screen."""
    raw = subprocess.run(['import', '-window', 'root', '-crop', f'{w}x{h}+{x}+{y}', '+repage', '-depth', '8', 'rgb:-'],
                         check=True, capture_output=True).stdout
    return [raw[i:i + 3] for i in range(0, len(raw) - 2, 3)]


def share(pixels, test):
    """The part of the pixels (0 to 1) that pass the test."""
    return sum(1 for p in pixels if test(p)) / max(1, len(pixels))


def is_dark(p):
    return max(p) < 90


def is_white(p):
    return min(p) > 235


def near(colour, tolerance=24):
    return lambda p: all(abs(a - b) <= tolerance for a, b in zip(p, colour))
