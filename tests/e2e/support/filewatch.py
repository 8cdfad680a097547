"""How often a file is replaced: the settings writer puts each new content into a temporary file
and renames it over the old one (or links it in as the first one), so each write is one event."""
import ctypes
import os
import struct

IN_MOVED_TO = 0x80
IN_CREATE = 0x100
_EVENT = struct.Struct('iIII')


class Replacements:
    def __init__(self, path):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, os.path.dirname(path).encode(),
                                                 IN_MOVED_TO | IN_CREATE) < 0:
            raise OSError(ctypes.get_errno(), 'inotify')
        self.name = os.path.basename(path).encode()
        self.seen = 0

    def count(self):
        """The replacements seen so far."""
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return self.seen
            offset = 0
            while offset < len(data):
                _, mask, _, length = _EVENT.unpack_from(data, offset)
                name = data[offset + _EVENT.size:offset + _EVENT.size + length].rstrip(b'\0')
                if name == self.name and mask & (IN_MOVED_TO | IN_CREATE):
                    self.seen += 1
                offset += _EVENT.size + length

    def close(self):
        os.close(self.fd)
