"""The program as the accessibility bus shows it: its application object, the widgets below it and
its tray menu. Tests take Atspi and GLib from here, their versions chosen."""
import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib  # noqa: E402

from support.desktop import pump, tray_icons, wait_until, xdotool  # noqa: E402


def accessible_app(pid):
    """The application object of the process, or None while it is not on the bus."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            pass
    return None


def find(node, role, depth=0):
    """The first widget of the role at or below the node, or None; also None when a widget goes away
    during the walk (the caller asks again)."""
    if node is None or depth > 12:
        return None
    try:
        if node.get_role_name() == role:
            return node
        for i in range(node.get_child_count()):
            hit = find(node.get_child_at_index(i), role, depth + 1)
            if hit is not None:
                return hit
    except GLib.Error:
        pass
    return None


def field_text(pid):
    """The text of the first text field of the process's windows, or None while there is none or it
    cannot be read."""
    try:
        field = find(accessible_app(pid), 'text')
        return None if field is None else Atspi.Text.get_text(field, 0, -1)
    except GLib.Error:  # the field went away meanwhile; the caller asks again
        return None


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

    def read(self):
        """The items of the first tray icon's menu, opened and closed again; [] when there is no
        icon or the menu did not open."""
        icons = tray_icons()
        if not icons or not self.open_tray_menu(icons[0]):
            return []
        items = self.items()
        self.close()
        return items

    def last_entry(self):
        """The menu's last-number entry (caption, enabled), or None while the menu cannot be read."""
        return next((item for item in self.read() if item[0].startswith('poslední')), None)
