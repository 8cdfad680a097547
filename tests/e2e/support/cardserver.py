#!/usr/bin/env python3
"""A stand-in for the vendor's web scripts: answers the company card address
<base>/…/karta_firma.php?icof=<company>&ico=<own company> with a page of one colour (CARD_COLOUR,
which the desktop tests look for on the screen) naming both numbers (and, when asked, the whole
page a link to another address, or bands that each start a download), and any other path with 404.
Listens on 127.0.0.1 only, over TLS when given a certificate, and records every path asked for.

The desktop tests import CardServer (a free port, in a thread of their own); scripts/run.sh starts
it for the demo:   cardserver.py <port>"""
import html
import http.server
import ssl
import sys
import threading
from urllib.parse import parse_qs, urlparse

CARD_COLOUR = (0x1f, 0x7a, 0x3a)

# What the downloads carry: a line no other file holds, repeated to a size the engine cannot take
# in with the answer's first packets, so the server sees whether the body was read to its end.
DOWNLOAD_MARKER = b'mirvaklon-download-7f3c2a\n'
DOWNLOAD_SIZE = 8 * 1024 * 1024

# Same-origin addresses that a browser saves rather than shows: path -> (type, disposition).
DOWNLOADS = {
    '/priloha.txt': ('text/plain; charset=utf-8', 'attachment; filename="priloha.txt"'),
    '/export.bin': ('application/octet-stream', None),
    '/ulozit.html': ('text/html; charset=utf-8', None),
}

# The download bands of the card page, top to bottom: how each asks for its file, the path it asks
# the server for (None: the script makes the file itself), its element.
DOWNLOAD_BANDS = (
    ('link to an attachment', '/priloha.txt', '<a href="/priloha.txt" style="{band}"></a>'),
    ('script leads the page to an unshowable type', '/export.bin',
     '<div onclick="location.href=\'/export.bin\'" style="{band}"></div>'),
    ('link with the download attribute', '/ulozit.html', '<a href="/ulozit.html" download style="{band}"></a>'),
    ('script saves a blob it made', None,
     '<div onclick="const a=document.createElement(\'a\');a.download=\'blob.txt\';'
     'a.href=window.URL.createObjectURL(new Blob([\'' + DOWNLOAD_MARKER.decode().strip() + '\\n\']));'
     'document.body.appendChild(a);a.click()" style="{band}"></div>'),
)


def card_page(icof, own, link=None, new_window=False, downloads=False):
    """The card of company icof as shown for company own, both numbers escaped; with a link, the
    whole page is a link to that address (opening a new window when asked); with downloads, the
    page is cut into DOWNLOAD_BANDS of equal height, each a way to ask for a download."""
    icof, own = html.escape(icof), html.escape(own)
    background = '#%02x%02x%02x' % CARD_COLOUR
    target = ' target="_blank"' if new_window else ''
    anchor = (f'<a id="away" href="{html.escape(link)}"{target} style="position:fixed;inset:0"></a>' if link else '')
    if downloads:
        height = 100 / len(DOWNLOAD_BANDS)
        anchor = ''.join(element.format(band=f'position:fixed;left:0;right:0;top:{i * height}%;height:{height}%')
                         for i, (_, _, element) in enumerate(DOWNLOAD_BANDS))
    return f"""<!DOCTYPE html><html lang="cs"><head><meta charset="utf-8"><title>Karta firmy {icof}</title>
<style>body{{margin:0;padding:1em 2em;background:{background};color:#fff;font-family:sans-serif}}
h1{{font-size:48px;margin:0 0 .3em}} td{{padding:.3em 1em .3em 0}}</style></head>
<body>{anchor}<h1>Karta firmy</h1><table><tr><td>IČ</td><td><b>{icof}</b></td></tr>
<tr><td>Zobrazeno pro firmu</td><td>{own}</td></tr></table>
<p>Ukázková stránka místo webových skriptů TarVel.</p></body></html>""".encode('utf-8')


def is_card(path):
    return urlparse(path).path.endswith('/karta_firma.php')


class CardServer:
    """Serves from a thread of its own on a loopback port (a free one by default); `base` is its
    address, `paths` every request path in the order asked. With tls=(certificate, key) files it
    speaks HTTPS, and `handshakes` records each connection's TLS handshake: 'ok' or the error."""

    def __init__(self, port=0, link=None, new_window=False, downloads=False, tls=None):
        self.paths = []
        self.sent = {}   # download path -> bytes of the body written before the reader went away
        self.handshakes = []
        self.link = link
        self.new_window = new_window
        self.downloads = downloads
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802 (the library's name)
                server.paths.append(self.path)
                path = urlparse(self.path).path
                if server.downloads and path in DOWNLOADS:
                    self.send_download(path)
                    return
                body = b''
                if is_card(self.path):
                    query = parse_qs(urlparse(self.path).query)
                    body = card_page(query.get('icof', [''])[0], query.get('ico', [''])[0], server.link,
                                     server.new_window, server.downloads)
                self.send_response(200 if body else 404)
                self.send_header('Content-Type', 'text/html; charset=utf-8')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def send_download(self, path):
                kind, disposition = DOWNLOADS[path]
                self.send_response(200)
                self.send_header('Content-Type', kind)
                if disposition:
                    self.send_header('Content-Disposition', disposition)
                self.send_header('Content-Length', str(DOWNLOAD_SIZE))
                self.end_headers()
                chunk = DOWNLOAD_MARKER * (65536 // len(DOWNLOAD_MARKER))
                written = 0
                try:
                    while written < DOWNLOAD_SIZE:
                        piece = chunk[:DOWNLOAD_SIZE - written]
                        self.wfile.write(piece)
                        written += len(piece)
                    self.wfile.flush()
                except OSError:
                    pass   # the reader went away
                server.sent[path] = written

            def log_message(self, *args):
                pass

        context = None
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*tls)

        class Server(http.server.ThreadingHTTPServer):
            def finish_request(self, request, client_address):
                if context is None:
                    super().finish_request(request, client_address)
                    return
                # The handshake runs in the connection's own thread: a client that never completes
                # one holds up no other.
                request.settimeout(10)
                try:
                    secure = context.wrap_socket(request, server_side=True)
                except OSError as e:   # ssl.SSLError among them
                    server.handshakes.append(str(e))
                    return
                server.handshakes.append('ok')
                with secure:
                    super().finish_request(secure, client_address)

        self.httpd = Server(('127.0.0.1', port), Handler)
        self.port = self.httpd.server_address[1]
        self.base = f'{"https" if tls else "http"}://127.0.0.1:{self.port}'
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def card_paths(self):
        """The paths of the card requests."""
        return [p for p in self.paths if is_card(p)]

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: cardserver.py <port>')
    try:
        CardServer(int(sys.argv[1])).thread.join()
    except KeyboardInterrupt:
        pass
