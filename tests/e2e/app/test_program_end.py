"""The program's end at logout and the like: the session's signals end it the way the tray menu's
exit does, its settings dialog open with a change in it; SIGKILL leaves the settings file as it was;
the X server going away under it still writes what was due."""
import os
import signal
import subprocess
import unittest

from support.desktop import pump, tray_icons, wait_until, windows_named, xdotool
from support.filewatch import Replacements
from support.program import ProgramTestCase, read_bytes

CONFIGURED = '[TForm4]\nEdit1_Text=12345679\nCheckBox2_Checked=True\nRadioGroup3_ItemIndex=1\n'
SETTINGS_TITLE = 'TarVel náhledy - nastavení'


class EndWithTheSettingsOpen(ProgramTestCase):
    def run_until_end(self, end):
        """Starts the program, opens its settings, ticks "Sledovat číslo objednávky" and ends it with
        end(folder); (exit code, the settings file's text, how often the file was replaced)."""
        f = self.started(CONFIGURED)
        replacements = Replacements(f.ini)
        self.addCleanup(replacements.close)
        self.assertTrue(self.menu.choose(tray_icons()[0], 'nastavení aplikace'))
        dialog = wait_until(lambda: windows_named(SETTINGS_TITLE), timeout=10)
        self.assertTrue(dialog, 'the settings dialog did not open')
        xdotool('mousemove', '--window', dialog[0], '100', '161', 'click', '1')
        pump(0.3)
        self.assertEqual(replacements.count(), 0, 'the file was written before the end')
        end(f)
        rc = f.process.wait(timeout=15)
        pump(0.2)
        return rc, f.read_ini(), replacements.count()

    def test_the_session_signals_end_it_as_the_exit_command_does(self):
        def menu_exit(_):
            self.assertTrue(self.menu.choose(tray_icons()[0], 'ukončit aplikaci'))

        rc, written, replaced = self.run_until_end(menu_exit)
        self.assertEqual(rc, 0)
        for key in ('CheckBox3_Checked=True', 'Hotkey=49231', 'FormVersion=0'):
            self.assertIn(key, written)
        self.assertGreater(replaced, 1, 'the watch saw no writes')
        wait_until(lambda: not tray_icons(), timeout=5)

        cases = [(signal.SIGTERM,), (signal.SIGHUP,), (signal.SIGINT,),
                 # As a session may send them: one after the other, at once.
                 (signal.SIGTERM, signal.SIGHUP)]
        for signals in cases:
            with self.subTest(signals=[s.name for s in signals]):
                def send(f):
                    for s in signals:
                        f.process.send_signal(s)

                self.assertEqual(self.run_until_end(send), (0, written, replaced))
                self.assertTrue(wait_until(lambda: not tray_icons(), timeout=5))

    def test_sigkill_leaves_the_file_as_it_was(self):
        before = CONFIGURED.encode()

        def kill(f):
            f.process.kill()

        rc, written, replaced = self.run_until_end(kill)
        self.assertEqual(rc, -signal.SIGKILL)
        self.assertEqual((written.encode(), replaced), (before, 0))


class FirstStartOnAnOwnDisplay(ProgramTestCase):
    """The program's first start on an X server of its own: the settings open at once, before any
    tray, and a company number is typed into them; then the program is ended."""

    def setUp(self):
        super().setUp()
        read, write = os.pipe()
        self.server = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1024x768x24',
                                        '-nolisten', 'tcp'], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as displayfd:
            number = displayfd.readline().strip()
        self.assertTrue(number, 'the own X server did not start')
        self.display = ':' + number
        self.addCleanup(self.stop_server)

        # The session manager a desktop runs, on its local socket.
        self.manager = subprocess.Popen([os.environ['MV_SESSION_MANAGER']], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.stop_manager)
        address = self.manager.stdout.readline().strip().partition('SESSION_MANAGER=')[2]
        self.assertTrue(address, 'the session manager did not start')

        self.folder = self.program_folder()
        self.folder.start({'DISPLAY': self.display, 'XAUTHORITY': '', 'SESSION_MANAGER': address})
        self.assertEqual(self.manager.stdout.readline().strip(), 'registered')
        dialog = wait_until(lambda: self.on_own_display('search', '--onlyvisible', '--name',
                                                        '^' + SETTINGS_TITLE + '$'), timeout=10)
        self.assertTrue(dialog, 'the settings dialog did not open')
        self.on_own_display('mousemove', '--window', dialog[0], '120', '17', 'click', '1')
        self.on_own_display('type', '--delay', '20', '87654321')
        pump(0.5)
        self.assertIsNone(self.folder.read_ini())

    def stop_server(self):
        if self.server.poll() is None:
            self.server.terminate()
            self.server.wait()

    def stop_manager(self):
        self.manager.stdin.close()
        self.manager.wait()
        self.manager.stdout.close()

    def on_own_display(self, *args):
        return subprocess.run(['xdotool', *args], capture_output=True, text=True,
                              env=dict(os.environ, DISPLAY=self.display)).stdout.split()

    def assert_written(self):
        written = self.folder.read_ini()
        self.assertIsNotNone(written, 'nothing was written')
        for key in ('Edit1_Text=87654321', 'FormVersion=0', 'Count=3', 'Hotkey=49231'):
            self.assertIn(key, written)
        self.assertEqual(sorted(n for n in os.listdir(self.folder.path) if 'INI' in n), ['mirvaklon.INI'])

    def test_sigterm_while_the_first_settings_are_open(self):
        self.folder.process.terminate()
        self.assertEqual(self.folder.process.wait(timeout=15), 0)
        self.assert_written()

    def test_the_logout_save_request_writes_before_a_kill(self):
        self.manager.stdin.write('save\n')
        self.manager.stdin.flush()
        self.assertEqual(self.manager.stdout.readline().strip(), 'done 1')
        self.folder.process.kill()
        self.folder.process.wait()
        self.assert_written()

    def test_the_x_server_ending_under_it_writes_what_was_due(self):
        self.stop_server()
        rc = self.folder.process.wait(timeout=15)
        # Qt ends the program itself, with exit(1): no crash, no kill.
        self.assertNotIn(rc, (0, -signal.SIGKILL, -signal.SIGSEGV, -signal.SIGABRT))
        self.assert_written()


if __name__ == '__main__':
    unittest.main(verbosity=2)
