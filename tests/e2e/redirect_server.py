#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A small HTTP server for the whole-program tests that records the Cookie
# header of every request. Arguments: ADDRESS PORT_FILE LOG [FROM=TO ...]: it
# listens on ADDRESS; a GET of FROM answers 302 to TO; any other path answers
# 200 with bytes of its name. The chosen port is written to PORT_FILE.
import http.server
import sys

address, port_file, log_path = sys.argv[1], sys.argv[2], sys.argv[3]
redirects = dict(arg.split("=", 1) for arg in sys.argv[4:])


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log_path, "a") as log:
            log.write(f"{self.path} cookie={self.headers.get('Cookie')}\n")
        if self.path in redirects:
            self.send_response(302)
            self.send_header("Location", redirects[self.path])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = (self.path + "\n").encode() * 1000
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer((address, 0), Handler)
with open(port_file, "w") as out:
    out.write(str(server.server_address[1]))
server.serve_forever()
