#!/usr/bin/env python3
"""A WebDAV stand-in on 127.0.0.1 for the rclone-backed service's tests. Its folder /dav/ lists hostile
names ("..", "a%2Fb", an empty one) beside one good file and one good folder. Every request line goes to the
log file; with a delay given, answers to PROPFIND wait that many seconds. Prints "port N" when ready.

usage: webdav_standin.py LOG [DELAY]"""
import http.server
import sys
import time

LOG = sys.argv[1]
DELAY = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0

ITEMS = [
    ("/dav/", True),
    ("/dav/../", True),
    ("/dav/..", False),
    ("/dav/a%2Fb", False),
    ("/dav//", True),
    ("/dav/good.txt", False),
    ("/dav/sub/", True),
]


def response(href, is_dir):
    kind = "<d:resourcetype><d:collection/></d:resourcetype>" if is_dir else "<d:resourcetype/>"
    size = "" if is_dir else "<d:getcontentlength>4</d:getcontentlength>"
    return (
        "<d:response><d:href>%s</d:href><d:propstat><d:prop>%s%s"
        "<d:getlastmodified>Mon, 28 Dec 2026 10:00:00 GMT</d:getlastmodified>"
        "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>" % (href, kind, size)
    )


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        with open(LOG, "a") as f:
            f.write("%s %s\n" % (self.command, self.path))

    def reply(self, code, body=b"", kind="text/plain"):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_PROPFIND(self):
        self.record()
        length = int(self.headers.get("Content-Length", "0") or "0")
        if length:
            self.rfile.read(length)
        if DELAY:
            time.sleep(DELAY)
        if self.path.rstrip("/") == "/dav":
            depth0 = self.headers.get("Depth", "1") == "0"
            items = ITEMS[:1] if depth0 else ITEMS
        elif self.path == "/dav/good.txt":
            items = [("/dav/good.txt", False)]
        elif self.path.rstrip("/") == "/dav/sub":
            items = [("/dav/sub/", True)]
        else:
            return self.reply(404)
        body = ('<?xml version="1.0" encoding="utf-8"?><d:multistatus xmlns:d="DAV:">%s</d:multistatus>'
                % "".join(response(h, d) for h, d in items)).encode()
        self.reply(207, body, 'application/xml; charset="utf-8"')

    def do_GET(self):
        self.record()
        if self.path == "/dav/good.txt":
            return self.reply(200, b"good")
        self.reply(404)

    def other(self):
        self.record()
        self.reply(403)

    do_PUT = do_DELETE = do_MKCOL = do_MOVE = do_COPY = do_POST = do_HEAD = other


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever()
