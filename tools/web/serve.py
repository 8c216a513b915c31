#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 (a phone or browser on this machine; 127.0.0.1 counts as
a secure origin, which the service worker and the tab lock need).

    tools/web/serve.py [BUILD_DIR] [--port N]     default build-web, port 8080 (0: any free port)

Prints "serving DIR at http://127.0.0.1:PORT/" once it listens. Every answer says no-cache, so
the browser asks again each time and a new build shows at once; with no network the service
worker answers instead.
"""
import argparse
import functools
import http.server
import sys
from pathlib import Path

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".webmanifest": "application/manifest+json", ".html": "text/html; charset=utf-8"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("dir", nargs="?", default=str(Path(__file__).resolve().parents[2] / "build-web"))
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--quiet", action="store_true", help="no line per request")
    a = ap.parse_args()
    root = Path(a.dir).resolve()
    if not (root / "index.html").exists():
        sys.exit(f"{root}: no index.html (make web builds it)")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), functools.partial(Handler, directory=str(root)))
    server.verbose = not a.quiet
    print(f"serving {root} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
