#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A web server whose links say nothing of the file: /get?name=NAME answers
# with the body of FOLDER/NAME and names it only in Content-Disposition;
# /go/ANY redirects to /get?name=ANY.pdf; /files/NAME is FOLDER/NAME as it
# stands, for a torrent's web seed.
import http.server
import os
import sys
import urllib.parse

folder = sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/go/"):
            self.send_response(302)
            self.send_header("Location", "/get?name=%s.pdf" % os.path.basename(self.path))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        plain = self.path.startswith("/files/")
        query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
        name = os.path.basename(self.path if plain else query.get("name", [""])[0])
        path = os.path.join(folder, name)
        if not name or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as served:
            body = served.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        if not plain:
            self.send_header("Content-Disposition", 'attachment; filename="%s"' % name)
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
