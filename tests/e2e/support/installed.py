"""The installed Debian package's tests (tests/e2e/package): whether it is installed, throw-away users of the
machine, and the program started as one of them on the test session's display."""
import os
import pwd
import signal
import subprocess
import tempfile

PROGRAM = '/usr/bin/mirvaklon'
MACHINE_INI = '/etc/mirvaklon/mirvaklon.INI'
SETTINGS_TITLE = 'TarVel náhledy - nastavení'


def installed_version():
    """The installed package's version, or None when it is not installed."""
    r = subprocess.run(['dpkg-query', '-W', '-f=${Status} ${Version}', 'mirvaklon'], capture_output=True, text=True)
    words = r.stdout.split()
    return words[-1] if r.returncode == 0 and words[:3] == ['install', 'ok', 'installed'] else None


def can_run():
    return os.geteuid() == 0 and installed_version() is not None


class User:
    """A user made for one test, with a home folder; everything they ran is killed and they are
    removed with their home afterwards. Their programs may use the test session's display."""

    def __init__(self, test, tag):
        self.name = f'mvpkg{tag}{os.getpid() % 100000}'
        subprocess.run(['useradd', '--create-home', '--shell', '/bin/sh', self.name], check=True)
        test.addCleanup(self.remove)
        entry = pwd.getpwnam(self.name)
        self.uid, self.gid, self.home = entry.pw_uid, entry.pw_gid, entry.pw_dir
        self.folder = os.path.join(self.home, '.local', 'share', 'mirvaklon')
        self.ini = os.path.join(self.folder, 'mirvaklon.INI')
        subprocess.run(['xhost', f'+SI:localuser:{self.name}'], check=True, capture_output=True)
        # A runtime folder of their own, as a login would give them.
        self.runtime = tempfile.mkdtemp(prefix=f'{self.name}-runtime-')
        os.chown(self.runtime, self.uid, self.gid)
        self.processes = []

    def run(self, *command, **options):
        return subprocess.run(['runuser', '-u', self.name, '--', *command], capture_output=True, text=True, **options)

    def start(self, command=(PROGRAM,)):
        """Starts a command as this user on the display, in a session of its own, with the
        environment a desktop login gives (none of root's folders)."""
        env = {k: v for k, v in os.environ.items()
               if k not in ('XAUTHORITY', 'XDG_RUNTIME_DIR', 'XDG_DATA_HOME', 'XDG_CONFIG_HOME',
                            'DBUS_SESSION_BUS_ADDRESS', 'AT_SPI_BUS_ADDRESS', 'QTWEBENGINE_DISABLE_SANDBOX')}
        env.update(HOME=self.home, USER=self.name, LOGNAME=self.name, XDG_RUNTIME_DIR=self.runtime)
        p = subprocess.Popen(['runuser', '-u', self.name, '--', *command], env=env, start_new_session=True,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.processes.append(p)
        return p

    def write_settings(self, text):
        """Their own settings file, written before the program starts, in a folder only they use."""
        self.run('mkdir', '-p', '-m', '0700', self.folder, check=True)
        self.run('sh', '-c', f'cat > "{self.ini}"', input=text, check=True)

    def stop(self):
        for p in self.processes:
            if p.poll() is None:
                # runuser passes no SIGKILL on: the whole group goes.
                os.killpg(p.pid, signal.SIGKILL)
            p.wait()
            p.stderr.close()
        self.processes = []
        subprocess.run(['pkill', '-KILL', '-u', self.name], check=False)

    def remove(self):
        self.stop()
        subprocess.run(['xhost', f'-SI:localuser:{self.name}'], check=False, capture_output=True)
        subprocess.run(['userdel', '--remove', self.name], check=False, capture_output=True)
        subprocess.run(['rm', '-rf', self.runtime], check=False)
