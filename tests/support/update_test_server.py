#!/usr/bin/python3
"""A local HTTPS server for the updater's end-to-end tests.

    update_test_server.py <work dir>

Makes two throwaway certificate authorities with openssl (one the tests
trust, one they do not) and a certificate for "localhost" from each, then
serves <work dir>/files on two ports of 127.0.0.1, and the same routes
in the clear on a third:

    /files/<name>          200 with the file and its Content-Length
    /chunked/<name>        200 with the file in chunks, no length
    /status/<code>         that status, empty body
    /redirect/<name>       302 to /files/<name>
    /redirect-http/<name>  302 to /files/<name> on the plain-http port
    /hang                  reads the request and never answers
    /stall/<name>          headers and half the body, then nothing more
    /truncate/<name>       announces the whole length, sends half, closes
    /huge                  announces a terabyte, sends 64 KiB, then nothing
    /endless               chunks of 64 KiB until the client goes (at most
                           64 MiB)

Every request is logged as one JSON line ({"path", "headers", "scheme"})
in <work dir>/requests.log. When it listens it writes
<work dir>/ready.json ({"port", "untrusted_port", "plain_port", "ca"}); it
ends when <work dir>/stop appears or the folder goes (or after 15
minutes). The tests talk to it through files only, so a program under Wine
can use it.
"""
import http.server
import json
import os
import socketserver
import ssl
import subprocess
import sys
import threading
import time

work = sys.argv[1]
files = os.path.join(work, "files")
tls = os.path.join(work, "tls")
stop_file = os.path.join(work, "stop")
os.makedirs(files, exist_ok=True)
os.makedirs(tls, exist_ok=True)
log_lock = threading.Lock()


def openssl(*args):
    subprocess.run(["/usr/bin/openssl", *args], check=True, capture_output=True)


def make_authority(name):
    key, cert = os.path.join(tls, name + ".key"), os.path.join(tls, name + ".pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
            "-subj", "/CN=VESKOR test " + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, cert


def make_server_cert(name, ca_key, ca_cert):
    key, csr, cert = (os.path.join(tls, name + ext) for ext in (".key", ".csr", ".pem"))
    ext = os.path.join(tls, name + ".ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=localhost")
    openssl("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", ext)
    return key, cert


def stopping():
    # A test that is gone takes its folder with it.
    return os.path.exists(stop_file) or not os.path.isdir(work)


def wait_for_stop():
    while not stopping():
        time.sleep(0.1)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body_of(self, name):
        path = os.path.join(files, os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def send_body(self, status, body, length=None):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def send_chunks(self, chunks):
        # The client may leave halfway: that is the point of /endless.
        try:
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for chunk in chunks:
                if stopping():
                    break
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True

    def do_GET(self):
        with log_lock, open(os.path.join(work, "requests.log"), "a") as log:
            entry = {"path": self.path, "headers": dict(self.headers.items()), "scheme": self.server.scheme}
            log.write(json.dumps(entry) + "\n")
        parts = self.path.lstrip("/").split("/", 1)
        route, arg = parts[0], parts[1] if len(parts) > 1 else ""
        if route == "hang":
            wait_for_stop()
            self.close_connection = True
            return
        if route == "status":
            status = int(arg)
            self.send_response(status)
            if status != 204:
                self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if route in ("redirect", "redirect-http"):
            location = "/files/" + arg
            if route == "redirect-http":
                location = "http://localhost:%d%s" % (self.server.plain_port, location)
            self.send_response(302)
            self.send_header("Location", location)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if route == "huge":
            self.send_body(200, b"x" * 65536, 1 << 40)
            wait_for_stop()
            self.close_connection = True
            return
        if route == "endless":
            self.send_chunks(b"x" * 65536 for _ in range(1024))
            return
        body = self.body_of(arg)
        if body is None:
            self.send_body(404, b"")
            return
        if route == "files":
            self.send_body(200, body)
        elif route == "chunked":
            self.send_chunks(body[at:at + 50000] for at in range(0, len(body), 50000))
        elif route == "stall":
            self.send_body(200, body[: len(body) // 2], len(body))
            wait_for_stop()
            self.close_connection = True
        elif route == "truncate":
            self.send_body(200, body[: len(body) // 2], len(body))
            self.close_connection = True
        else:
            self.send_body(404, b"")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that refuse the certificate or give up are the point of some tests


def serve(plain_port, cert=None, key=None):
    """Serves https with the certificate, or plain http without one."""
    server = Server(("127.0.0.1", 0), Handler)
    server.scheme = "https" if cert else "http"
    server.plain_port = plain_port or server.server_address[1]
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        # The handshake happens in the request's own thread, so a client that
        # stops halfway holds up nobody else.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    ca_key, ca_cert = make_authority("ca")
    other_key, other_cert = make_authority("other-ca")
    plain = serve(None)
    plain_port = plain.server_address[1]
    trusted = serve(plain_port, *make_server_cert("server", ca_key, ca_cert)[::-1])
    untrusted = serve(plain_port, *make_server_cert("other-server", other_key, other_cert)[::-1])
    ready = {"port": trusted.server_address[1], "untrusted_port": untrusted.server_address[1],
             "plain_port": plain_port, "ca": ca_cert}
    with open(os.path.join(work, "ready.json.tmp"), "w") as f:
        json.dump(ready, f)
    os.replace(os.path.join(work, "ready.json.tmp"), os.path.join(work, "ready.json"))
    deadline = time.monotonic() + 15 * 60
    while not stopping() and time.monotonic() < deadline:
        time.sleep(0.1)


if __name__ == "__main__":
    main()
