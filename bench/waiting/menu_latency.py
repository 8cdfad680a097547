"""Tray menu latency while a lookup waits, against the idle program.

Two copies of the built program run side by side on one local database: the idle one listens for
its hot key only, the waiting one resolves the clipboard. Before each opening of the waiting
one's menu a document number is copied while the database server is stopped (SIGSTOP), so a
fresh lookup waits for a server that never answers. The openings take turns, and each is timed
from the right click until the menu's window is on the screen. Prints the medians and their
ratio; the target is at most 1.5."""
import os
import statistics
import sys
import time

from support.desktop import close_menu, copy_text, pump, right_click_menu, tray_icons, wait_until
from support.localdb import LocalDb
from support.program import ProgramFolder

TARGET = 1.5
SWITCHES = 'CheckBox1_Checked=True\nRadioGroup2_ItemIndex=1\n'


def icon_of(pid):
    icons = tray_icons(pid)
    return icons[0] if len(icons) == 1 else None


def menu_latency(icon, pid):
    opened = right_click_menu(icon, pid, step=0.002)
    if not opened:
        raise RuntimeError('the menu did not open')
    took, menu = opened
    close_menu(menu, pid)
    return took


def main():
    openings = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    db = LocalDb()
    idle = ProgramFolder(db.settings(switches=SWITCHES + 'RadioGroup3_ItemIndex=0\n'))
    waiting = ProgramFolder(db.settings(switches=SWITCHES))
    try:
        idle.start()
        if not wait_until(lambda: len(tray_icons()) == 1, timeout=10):
            raise RuntimeError('no tray icon')
        waiting.start()
        if not wait_until(lambda: len(tray_icons()) == 2, timeout=10):
            raise RuntimeError('no second tray icon')
        pump(1)
        idle_icon, waiting_icon = icon_of(idle.process.pid), icon_of(waiting.process.pid)
        if not idle_icon or not waiting_icon:
            raise RuntimeError('the icons were not told apart')
        number = f'{time.localtime().tm_year}000123'
        db.pause()
        idle_times, waiting_times = [], []
        for i in range(openings):
            copy_text(number if i % 2 else f' {number}')  # a new clipboard text each time
            pump(0.5)  # the lookup waits, the busy icon is up
            pair = [(idle_times, idle_icon, idle.process.pid), (waiting_times, waiting_icon, waiting.process.pid)]
            for times, icon, pid in (pair if i % 2 else reversed(pair)):
                times.append(menu_latency(icon, pid))
        # Every lookup was still waiting when its menu opened: none has written its document.
        if os.path.exists(os.path.join(waiting.path, 'fa.pdf')):
            raise RuntimeError('a lookup ended while the server was stopped')
        db.resume()
        if waiting.process.poll() is not None or idle.process.poll() is not None:
            raise RuntimeError('a program ended')
        a, b = statistics.median(idle_times), statistics.median(waiting_times)
        ratio = b / a
        print(f'tray menu while a lookup waits: {b * 1000:.1f} ms against {a * 1000:.1f} ms idle '
              f'(medians of {openings}), ratio {ratio:.2f} (target <= {TARGET}) '
              f'{"met" if ratio <= TARGET else "MISSED"}')
    finally:
        db.resume()
        waiting.stop()
        idle.stop()
        db.stop()


if __name__ == '__main__':
    main()
