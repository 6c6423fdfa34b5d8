#!/usr/bin/env python3
"""Serves a browser build of the game on 127.0.0.1 (or HOST), compressed as a web host would.

    serve.py DIR PORT [HOST]

A file is sent as its brotli (FILE.br) or gzip (FILE.gz) copy, made by the build beside it,
when the browser accepts that encoding, with Content-Encoding and Vary: Accept-Encoding, and
always with the type of the file itself (application/wasm for the game, so the browser compiles
it while it arrives). Only the page's own files at the top of DIR are served: the build keeps its
own files beside them.
"""
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ogg": "audio/ogg",
}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
# The page's kinds of files (as web/tests/lib/shipped.mjs counts them).
SHIPPED = re.compile(r"^[^/]+\.(html|js|mjs|wasm|data|css|ico|png|svg|webmanifest|woff2?)$", re.I)


def accepted(header):
    """The encodings an Accept-Encoding header allows (q=0 refuses one)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = params.strip()
        if q.startswith("q=") and q[2:].strip() in ("0", "0.0", "0.00", "0.000"):
            continue
        if name:
            out.add(name.strip().lower())
    return out


def make_handler(root):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "crease-serve"

        def do_HEAD(self):
            self.respond(head=True)

        def do_GET(self):
            self.respond(head=False)

        def respond(self, head):
            path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            if path.endswith("/"):
                path += "index.html"
            name = path.lstrip("/")
            file = os.path.join(root, name)
            if not SHIPPED.match(name) or not os.path.isfile(file):
                self.send_error(404)
                return
            send, encoding = file, None
            allowed = accepted(self.headers.get("Accept-Encoding"))
            for name, ext in ENCODINGS:
                if name in allowed and os.path.isfile(file + ext) and os.path.getmtime(file + ext) >= os.path.getmtime(file):
                    send, encoding = file + ext, name
                    break
            size = os.path.getsize(send)
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(file)[1].lower(), "application/octet-stream"))
            self.send_header("Content-Length", str(size))
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Cache-Control", "no-cache")
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.end_headers()
            if not head:
                with open(send, "rb") as f:
                    while chunk := f.read(1 << 16):
                        self.wfile.write(chunk)

        def log_message(self, fmt, *args):
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    return Handler


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write("usage: serve.py DIR PORT [HOST]\n")
        return 2
    root = os.path.realpath(argv[1])
    host = argv[3] if len(argv) == 4 else "127.0.0.1"
    server = http.server.ThreadingHTTPServer((host, int(argv[2])), make_handler(root))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
