#!/usr/bin/env python3
"""An RFC 3161 time-stamping authority over HTTP on loopback, for the
release tests:

    timestamp_server.py DIR

DIR is made by tests/installers/code-signing. Each POST of an
application/timestamp-query is answered with OpenSSL's own reply
(`openssl ts -reply`) as application/timestamp-reply. Prints the port it
listens on (127.0.0.1), then serves until it is ended."""
import http.server
import subprocess
import sys
import tempfile


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        if self.headers.get("Content-Type") != "application/timestamp-query":
            self.send_error(415, "expected application/timestamp-query")
            return
        query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with tempfile.TemporaryDirectory() as scratch:
            with open(f"{scratch}/query", "wb") as out:
                out.write(query)
            made = subprocess.run(
                ["openssl", "ts", "-reply", "-config", f"{DIR}/tsa.cnf", "-queryfile", f"{scratch}/query",
                 "-chain", f"{DIR}/ca.pem", "-out", f"{scratch}/reply"],
                capture_output=True, text=True)
            if made.returncode != 0:
                sys.stderr.write(made.stderr)
                self.send_error(500, "no reply")
                return
            with open(f"{scratch}/reply", "rb") as reply_file:
                reply = reply_file.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


DIR = sys.argv[1]
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
