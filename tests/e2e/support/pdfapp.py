"""The desktop's PDF application, for tests of the program handing a document to it."""
import os
import shutil
import tempfile


class PdfApplication:
    """A handler registered as the desktop's PDF application in a test-only XDG environment (`env`,
    for the program's start); it writes the file it is asked to open into a record file."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix='mirvaklon-xdg-')
        self.record = os.path.join(self.root, 'opened.txt')
        handler = os.path.join(self.root, 'open-pdf.sh')
        with open(handler, 'w') as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.record}"\n')
        os.chmod(handler, 0o755)
        data = os.path.join(self.root, 'data')
        config = os.path.join(self.root, 'config')
        os.makedirs(os.path.join(data, 'applications'))
        os.makedirs(config)
        with open(os.path.join(data, 'applications', 'mv-test-pdf.desktop'), 'w') as f:
            f.write('[Desktop Entry]\nType=Application\nName=Test PDF\n'
                    f'Exec={handler} %f\nMimeType=application/pdf;\nNoDisplay=true\n')
        with open(os.path.join(config, 'mimeapps.list'), 'w') as f:
            f.write('[Default Applications]\napplication/pdf=mv-test-pdf.desktop\n')
        self.env = {'XDG_DATA_HOME': data, 'XDG_CONFIG_HOME': config, 'XDG_DATA_DIRS': data,
                    'XDG_CURRENT_DESKTOP': '', 'DE': ''}

    def opened(self):
        """The files asked for so far, in order."""
        try:
            with open(self.record) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
