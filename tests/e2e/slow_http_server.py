# SPDX-License-Identifier: MIT
# A local HTTP file server that sends at a bounded rate, so a download is
# still running when a test acts on it, and that answers range requests, so
# the engine can resume a download. Each request's path and range go to
# standard output, one line each.
#   python3 slow_http_server.py FOLDER BYTES_PER_SECOND PORT_FILE
import http.server
import os
import re
import sys
import time

folder, rate, port_file = sys.argv[1], int(sys.argv[2]), sys.argv[3]
CHUNK = 16384


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def answer(self, send_body):
        path = os.path.join(folder, os.path.basename(self.path.split("?")[0]))
        if not os.path.isfile(path):
            self.send_error(404)
            return
        print(self.command, self.path, self.headers.get("Range", "-"), flush=True)
        size = os.path.getsize(path)
        start, end = 0, size - 1
        ranged = re.fullmatch(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
        if ranged:
            start = int(ranged.group(1))
            end = min(int(ranged.group(2)), end) if ranged.group(2) else end
            self.send_response(206)
            self.send_header("Content-Range", f"bytes {start}-{end}/{size}")
        else:
            self.send_response(200)
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(end - start + 1))
        self.end_headers()
        if send_body:
            self.send_slowly(path, start, end - start + 1)

    def send_slowly(self, path, start, length):
        with open(path, "rb") as source:
            source.seek(start)
            while length > 0:
                chunk = source.read(min(CHUNK, length))
                try:
                    self.wfile.write(chunk)
                except (BrokenPipeError, ConnectionResetError):
                    return
                length -= len(chunk)
                time.sleep(len(chunk) / rate)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".tmp", "w") as out:
    out.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
