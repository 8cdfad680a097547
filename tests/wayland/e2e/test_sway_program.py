"""The built program in a headless sway session, itself on XWayland: numbers copied by Wayland and
X11 programs show their documents, a text without a number and a number left on the clipboard from
before the start show nothing, later starts open the settings and end the program, and the command
a sway key binding runs acts as the hot key. sway tiles the preview window."""
import unittest

from wayland_desktop import DataControlCases, ProgramSessionTestCase


class SwayProgram(DataControlCases, ProgramSessionTestCase):
    PREVIEW_AT_ITS_PLACE = False

    def test_the_activate_command_of_a_sway_key_binding_acts_as_the_hot_key(self):
        self.assert_preview_shown(self.assert_activate_reads_the_field(), at_its_place=False)


if __name__ == '__main__':
    unittest.main(verbosity=2)
