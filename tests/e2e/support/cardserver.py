#!/usr/bin/env python3
"""A stand-in for the vendor's web scripts: answers the company card address
<base>/…/karta_firma.php?icof=<company>&ico=<own company> with a page of one colour (CARD_COLOUR,
which the desktop tests look for on the screen) naming both numbers (and, when asked, the whole
page a link to another address), and any other path with 404.
Listens on 127.0.0.1 only and records every path asked for.

The desktop tests import CardServer (a free port, in a thread of their own); scripts/run.sh starts
it for the demo:   cardserver.py <port>"""
import html
import http.server
import sys
import threading
from urllib.parse import parse_qs, urlparse

CARD_COLOUR = (0x1f, 0x7a, 0x3a)


def card_page(icof, own, link=None, new_window=False):
    """The card of company icof as shown for company own, both numbers escaped; with a link, the
    whole page is a link to that address (opening a new window when asked)."""
    icof, own = html.escape(icof), html.escape(own)
    background = '#%02x%02x%02x' % CARD_COLOUR
    target = ' target="_blank"' if new_window else ''
    anchor = (f'<a id="away" href="{html.escape(link)}"{target} style="position:fixed;inset:0"></a>' if link else '')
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
    address, `paths` every request path in the order asked."""

    def __init__(self, port=0, link=None, new_window=False):
        self.paths = []
        self.link = link
        self.new_window = new_window
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802 (the library's name)
                server.paths.append(self.path)
                body = b''
                if is_card(self.path):
                    query = parse_qs(urlparse(self.path).query)
                    body = card_page(query.get('icof', [''])[0], query.get('ico', [''])[0], server.link,
                                     server.new_window)
                self.send_response(200 if body else 404)
                self.send_header('Content-Type', 'text/html; charset=utf-8')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', port), Handler)
        self.port = self.httpd.server_address[1]
        self.base = f'http://127.0.0.1:{self.port}'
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
