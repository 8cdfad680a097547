"""The vendor's web scripts for the desktop tests: a card page server on 127.0.0.1 that records
every path asked for and answers the card address with a page of one colour."""
import http.server
import threading
from urllib.parse import urlparse

CARD_PAGE = b"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>karta</title></head>
<body style="margin:0;background:#1f7a3a"><h1 style="color:#fff;font-size:48px">Karta firmy</h1></body></html>"""
CARD_COLOUR = (0x1f, 0x7a, 0x3a)


class CardServer:
    """Listens on a free loopback port; `base` is its address, `paths` every request path."""

    def __init__(self):
        self.paths = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802 (the library's name)
                server.paths.append(self.path)
                body = CARD_PAGE if urlparse(self.path).path.endswith('/karta_firma.php') else b''
                self.send_response(200 if body else 404)
                self.send_header('Content-Type', 'text/html; charset=utf-8')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self.port = self.httpd.server_address[1]
        self.base = f'http://127.0.0.1:{self.port}'
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def card_paths(self):
        return [p for p in self.paths if urlparse(p).path.endswith('/karta_firma.php')]

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
