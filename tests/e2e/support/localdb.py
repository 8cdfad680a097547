"""A seeded local MariaDB for desktop tests, through scripts/local-db.sh."""
import os
import shutil
import signal
import subprocess
import tempfile

from support.program import ProgramTestCase

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', '..'))
SCRIPT = os.path.join(ROOT, 'scripts', 'local-db.sh')
DIRECTORY_PASSWORD = 'Brinol-7q!Xa'
COMPANY_A = '27082440'


class LocalDb:
    """scripts/local-db.sh in a throw-away folder: the directory and the sample companies on one
    server on a loopback port."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='mirvaklon-db-')
        out = subprocess.run(['bash', SCRIPT, 'start', self.folder], check=True,
                             capture_output=True, text=True).stdout
        self.port = int(out.strip().splitlines()[-1])
        with open(os.path.join(self.folder, 'socket')) as f:
            self.socket = f.read().strip()

    def logon(self):
        """The settings file's directory section, every key written out."""
        return (f'[LogOn]\nIP=127.0.0.1\nSQLport={self.port}\nUser=aujczrwpung\nDatabase=brinol\n'
                f'Password={DIRECTORY_PASSWORD}\n')

    def settings(self, company=COMPANY_A, switches='', skripty=None, logon='', port=None):
        """A settings file: the directory's address (its port, or the one given) and password (the
        rest by the program's defaults, or the further LogOn lines given), the company number
        followed by the switches' lines, and the web scripts' address when one is given."""
        ini = (f'[LogOn]\nIP=127.0.0.1\nSQLport={port or self.port}\nPassword={DIRECTORY_PASSWORD}\n{logon}'
               f'[TForm4]\nEdit1_Text={company}\n{switches}')
        if skripty is not None:
            ini += f'[http]\nSkripty={skripty}\n'
        return ini

    def _root(self, sql):
        return subprocess.run(['mariadb', '--no-defaults', '--skip-ssl', '-uroot', f'--socket={self.socket}', '-N', '-B', '-e', sql],
                              check=True, capture_output=True, text=True).stdout

    def blob(self, sql):
        """The bytes of one blob, as root over the socket."""
        return bytes.fromhex(self._root(f'select hex(({sql}))').strip())

    def value(self, sql):
        """The last word of a statement's answer, as root over the socket."""
        return self._root(sql).split()[-1]

    def executions(self):
        """Prepared statements run by every client so far: each list refresh runs one."""
        return int(self.value("SHOW GLOBAL STATUS LIKE 'Com_stmt_execute'"))

    def authority(self):
        """The certificate authority that issued the server's TLS certificate."""
        return os.path.join(self.folder, 'tls', 'ca.pem')

    def logins(self):
        """(connections, of them over TLS) the server has taken so far; this call's own
        connection, over the socket, is the last of them."""
        rows = self._root("SHOW GLOBAL STATUS WHERE Variable_name IN ('Connections', 'Ssl_accepts')")
        status = dict(line.split('\t') for line in rows.strip().splitlines())
        return int(status['Connections']), int(status['Ssl_accepts'])

    def _server_pid(self):
        with open(os.path.join(self.folder, 'mysqld.pid')) as f:
            return int(f.read().strip())

    def pause(self):
        """Stops the server process (SIGSTOP): connections are accepted by the system and never
        answered."""
        os.kill(self._server_pid(), signal.SIGSTOP)

    def resume(self):
        os.kill(self._server_pid(), signal.SIGCONT)

    def log_statements(self):
        """Starts the server's general log afresh; statements() reads it."""
        self._log = os.path.join(self.folder, 'general.log')
        self._root(f"SET GLOBAL general_log = 0; SET GLOBAL general_log_file = '{self._log}'; "
                   "SET GLOBAL general_log = 1")

    def statements(self):
        """The general log's text since log_statements()."""
        with open(self._log, encoding='utf-8', errors='replace') as f:
            return f.read()

    def stop(self):
        subprocess.run(['bash', SCRIPT, 'stop', self.folder], capture_output=True)
        shutil.rmtree(self.folder, ignore_errors=True)


class LocalDbTestCase(ProgramTestCase):
    """Program tests that share one local database, started before the first and stopped after
    the last."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.db = LocalDb()

    @classmethod
    def tearDownClass(cls):
        cls.db.stop()
        super().tearDownClass()
