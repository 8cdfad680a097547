#!/usr/bin/env python3
"""A stand-in for the web scripts' company card page, for the demo: answers
/tarvel/karta_firma.php?icof=<company>&ico=<own company> with a small page.
Listens on 127.0.0.1 only.   demo-web.py <port>"""
import html
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer
from urllib.parse import parse_qs, urlparse


class Card(BaseHTTPRequestHandler):
    def do_GET(self):
        url = urlparse(self.path)
        if not url.path.endswith('/karta_firma.php'):
            self.send_error(404)
            return
        query = parse_qs(url.query)
        icof = html.escape(query.get('icof', [''])[0])
        own = html.escape(query.get('ico', [''])[0])
        body = f"""<!doctype html><html lang="cs"><head><meta charset="utf-8"><title>Karta firmy {icof}</title>
<style>body{{font-family:sans-serif;margin:2em;color:#123}} h1{{color:#0f52ba}} td{{padding:.3em 1em}}</style></head>
<body><h1>Karta firmy</h1><table><tr><td>IČ</td><td><b>{icof}</b></td></tr>
<tr><td>Zobrazeno pro firmu</td><td>{own}</td></tr></table>
<p>Ukázková stránka místo webových skriptů TarVel.</p></body></html>""".encode('utf-8')
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


if __name__ == '__main__':
    HTTPServer(('127.0.0.1', int(sys.argv[1])), Card).serve_forever()
