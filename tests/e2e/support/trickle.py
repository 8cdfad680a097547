"""A TCP proxy on loopback that hands the server's bytes to the client one at a time, with a pause
between them: a slow link, or a server that trickles its greeting."""
import select
import socket
import threading
import time


class TrickleProxy:
    def __init__(self, target_port, pause=0.2):
        self.target_port = target_port
        self.pause = pause
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(('127.0.0.1', 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.stopping = False
        self.sockets = []
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while not self.stopping:
            ready, _, _ = select.select([self.listener], [], [], 0.1)
            if not ready:
                continue
            client, _ = self.listener.accept()
            server = socket.create_connection(('127.0.0.1', self.target_port))
            self.sockets += [client, server]
            threading.Thread(target=self._pass, args=(client, server, 0), daemon=True).start()
            threading.Thread(target=self._pass, args=(server, client, self.pause), daemon=True).start()

    def _pass(self, source, sink, pause):
        try:
            while not self.stopping:
                data = source.recv(65536)
                if not data:
                    break
                if not pause:
                    sink.sendall(data)
                    continue
                for i in range(len(data)):
                    if self.stopping:
                        return
                    sink.sendall(data[i:i + 1])
                    time.sleep(pause)
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass  # the other side went away

    def stop(self):
        self.stopping = True
        self.thread.join()
        for s in self.sockets + [self.listener]:
            s.close()
