"""A seeded local MariaDB for desktop tests, through scripts/local-db.sh."""
import os
import subprocess
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', '..'))
SCRIPT = os.path.join(ROOT, 'scripts', 'local-db.sh')
DIRECTORY_PASSWORD = 'Brinol-7q!Xa'
COMPANY_A = '27082440'


class LocalDb:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='mirvaklon-db-')
        self.port = int(subprocess.run(['bash', SCRIPT, 'start', self.folder], check=True,
                                       capture_output=True, text=True).stdout.strip())

    def settings(self, company=COMPANY_A):
        return (f'[LogOn]\nIP=127.0.0.1\nSQLport={self.port}\nPassword={DIRECTORY_PASSWORD}\n'
                f'[TForm4]\nEdit1_Text={company}\n')

    def blob(self, sql):
        """The bytes of one blob, as root over the socket."""
        socket = os.path.join(self.folder, 'mysqld.sock')
        out = subprocess.run(['mariadb', '--no-defaults', '-uroot', f'--socket={socket}', '-N', '-B', '-e',
                              f'select hex(({sql}))'], check=True, capture_output=True, text=True).stdout.strip()
        return bytes.fromhex(out)

    def stop(self):
        subprocess.run(['bash', SCRIPT, 'stop', self.folder], capture_output=True)
        subprocess.run(['rm', '-rf', self.folder])
