#!/usr/bin/env python3
"""A hostile WebDAV server on 127.0.0.1 for the rclone-backed service's tests, in one of three modes:

  endless   the folder /dav/ lists entries without end; when the client goes, "closed after N" is logged
  many N    the folder /dav/ lists N small files
  files     the folder /dav/ lists short.txt (5 bytes, which its own PROPFIND does not give and its GET
            does not send), bad.txt (4 bytes whose listed checksums are those of "good") and good.txt
            (4 bytes, "good", with the right checksums); checksums come in the owncloud form, in the
            folder's listing only

Every request line goes to the log file. Prints "port N" when ready.

usage: hostile_webdav.py LOG MODE [N]"""
import hashlib
import http.server
import sys

LOG = sys.argv[1]
MODE = sys.argv[2]
COUNT = int(sys.argv[3]) if len(sys.argv) > 3 else 0

GOOD_SUMS = "MD5:%s SHA1:%s" % (hashlib.md5(b"good").hexdigest(), hashlib.sha1(b"good").hexdigest())
FILES = {
    # name: (listed size, listed checksums, body, size in its own PROPFIND)
    "short.txt": (5, None, b"", None),
    "bad.txt": (4, GOOD_SUMS, b"evil", 4),
    "good.txt": (4, GOOD_SUMS, b"good", 4),
}


def log(line):
    with open(LOG, "a") as f:
        f.write(line + "\n")


def entry(href, is_dir, size=None, sums=None):
    props = "<d:resourcetype><d:collection/></d:resourcetype>" if is_dir else "<d:resourcetype/>"
    if size is not None:
        props += "<d:getcontentlength>%d</d:getcontentlength>" % size
    if sums:
        props += "<oc:checksums><oc:checksum>%s</oc:checksum></oc:checksums>" % sums
    props += "<d:getlastmodified>Mon, 28 Dec 2026 10:00:00 GMT</d:getlastmodified>"
    return ("<d:response><d:href>%s</d:href><d:propstat><d:prop>%s</d:prop>"
            "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>" % (href, props)).encode()


HEAD = b'<?xml version="1.0" encoding="utf-8"?><d:multistatus xmlns:d="DAV:" xmlns:oc="http://owncloud.org/ns">'
TAIL = b"</d:multistatus>"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body=b"", kind="application/xml; charset=utf-8"):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def chunk(self, data):
        self.wfile.write(b"%x\r\n" % len(data) + data + b"\r\n")

    def do_PROPFIND(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        if length:
            self.rfile.read(length)
        depth = self.headers.get("Depth", "1")
        log("PROPFIND %s %s" % (self.path, depth))
        if self.path.rstrip("/") == "/dav":
            if depth == "0":
                return self.reply(207, HEAD + entry("/dav/", True) + TAIL)
            if MODE == "endless":
                return self.endless()
            body = HEAD + entry("/dav/", True)
            if MODE == "many":
                body += b"".join(entry("/dav/f%d.txt" % i, False, 1) for i in range(COUNT))
            else:
                for name, (size, sums, _, _) in sorted(FILES.items()):
                    body += entry("/dav/" + name, False, size, sums)
            return self.reply(207, body + TAIL)
        name = self.path[len("/dav/"):]
        if MODE == "files" and name in FILES:
            return self.reply(207, HEAD + entry(self.path, False, FILES[name][3]) + TAIL)
        self.reply(404)

    def endless(self):
        self.send_response(207)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        sent = 0
        try:
            self.chunk(HEAD + entry("/dav/", True))
            while True:
                self.chunk(b"".join(entry("/dav/f%d.txt" % (sent + i), False, 1) for i in range(1000)))
                sent += 1000
        except OSError:
            log("closed after %d" % sent)

    def do_GET(self):
        log("GET %s" % self.path)
        name = self.path[len("/dav/"):]
        if MODE == "files" and name in FILES:
            return self.reply(200, FILES[name][2], "text/plain")
        self.reply(404)

    def other(self):
        log("%s %s" % (self.command, self.path))
        self.reply(403)

    do_PUT = do_DELETE = do_MKCOL = do_MOVE = do_COPY = do_POST = do_HEAD = other


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print("port %d" % server.server_address[1], flush=True)
server.serve_forever()
