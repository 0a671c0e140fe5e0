"""Web servers on 127.0.0.1 for the tests of external links, and a few
sockets that misbehave. Nothing here reaches beyond this machine.

Started with a directory for the certificate it makes. It prints one line
"NAME PORT" for each listener, then "cert PATH" and "ready", and then
answers commands on standard input, one a line, until that ends:

  requests PATH     the number of requests for PATH (any method, any server)
  methods PATH      their methods in order, e.g. "HEAD GET"
  header PATH NAME  the value of header NAME in the last request for PATH
  connections NAME  the most connections the listener NAME held at once
  sent PATH         the bytes of body sent for PATH
  sessions N        the HTTP/2 sessions of "h2" once it has had N requests

Paths of the web servers ("http", "http2", "http10", and "https" with the
certificate; "http10" answers in HTTP/1.0 and closes every connection):
  /ok, /page.html     200
  /utf-16le.html, /utf-16be.html
                      200, the page of /page.html in UTF-16 after its byte
                      order mark
  /status/N           N
  /redirect/C1/C2/... a redirect with status C1 to /redirect/C2/..., and 200
                      at the end of the codes
  /loop               a 302 to itself
  /goto/HOST/PORT/... a 302 to http://HOST:PORT/... (HOST 127.0.0.1 or localhost)
  /ftp                a 301 to an ftp URL
  /head/N             N to HEAD, 200 to GET
  /retry-after/S/K    429 with Retry-After S the first time (for each K), 200 after
  /flaky/N/K          N the first time (for each K), 200 after
  /slow/MS/K          200 after MS milliseconds
  /huge               405 to HEAD; to GET an endless body
  /http09             a body without a status line, as HTTP/0.9 answered
  /bad-status-line    "HTTP/1.7 200 OK"
The listener "h2" is nghttpd (Debian's nghttp2-server), HTTP/2 over TLS with
the same certificate, serving /p1.html ... /p40.html.
"""

import ctypes
import http.server
import os
import re
import signal
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time

LOCK = threading.Lock()
REQUESTS = {}  # path -> [(method, time, headers)]
SENT = {}  # path -> bytes of body
CONNECTIONS = {}  # listener -> [open now, most at once]


def record(path, method, headers):
    with LOCK:
        REQUESTS.setdefault(path, []).append((method, time.monotonic(), headers))
        return len(REQUESTS[path])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    listener = "?"

    def setup(self):
        super().setup()
        with LOCK:
            counts = CONNECTIONS.setdefault(self.listener, [0, 0])
            counts[0] += 1
            counts[1] = max(counts[1], counts[0])

    def finish(self):
        try:
            super().finish()
        finally:
            with LOCK:
                CONNECTIONS[self.listener][0] -= 1

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Content-Type", "text/html")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def raw(self, reply):
        """Bytes as they are, then the connection closed."""
        self.wfile.write(reply)
        self.close_connection = True

    def do_HEAD(self):
        self.route()

    def do_GET(self):
        self.route()

    def route(self):
        path = self.path
        nth = record(path, self.command, dict(self.headers.items()))
        parts = path.strip("/").split("/")
        head = self.command == "HEAD"
        page = '<!DOCTYPE html><p id="here">Here</p><a name="there"></a>'
        if path in ("/ok", "/page.html"):
            self.answer(200, page.encode())
        elif path == "/utf-16le.html":
            self.answer(200, b"\xff\xfe" + page.encode("utf-16-le"))
        elif path == "/utf-16be.html":
            self.answer(200, b"\xfe\xff" + page.encode("utf-16-be"))
        elif parts[0] == "status":
            self.answer(int(parts[1]), b"status")
        elif parts[0] == "redirect":
            codes = parts[1:]
            if not codes:
                self.answer(200, b"arrived")
            else:
                rest = "/".join(["redirect"] + codes[1:])
                self.answer(int(codes[0]), headers=[("Location", "/" + rest)])
        elif path == "/ftp":
            self.answer(301, headers=[("Location", "ftp://127.0.0.1/")])
        elif parts[0] == "goto" and len(parts) >= 3 and parts[1] in ("127.0.0.1", "localhost"):
            rest = "/".join(parts[3:])
            self.answer(302, headers=[("Location", "http://%s:%s/%s" % (parts[1], parts[2], rest))])
        elif path == "/loop":
            self.answer(302, headers=[("Location", "/loop")])
        elif parts[0] == "head":
            self.answer(int(parts[1]) if head else 200, b"get")
        elif parts[0] == "retry-after":
            if nth == 1:
                self.answer(429, headers=[("Retry-After", parts[1])])
            else:
                self.answer(200)
        elif parts[0] == "flaky":
            self.answer(int(parts[1]) if nth == 1 else 200)
        elif parts[0] == "slow":
            time.sleep(int(parts[1]) / 1000)
            self.answer(200)
        elif path == "/http09":
            self.raw(b"<html>no status line</html>\n")
        elif path == "/bad-status-line":
            self.raw(b"HTTP/1.7 200 OK\r\nContent-Length: 0\r\n\r\n")
        elif path == "/huge":
            if head:
                self.answer(405)
                return
            self.send_response(200)
            self.send_header("Content-Length", str(1 << 40))
            self.end_headers()
            chunk = b"x" * 65536
            try:
                while True:
                    self.wfile.write(chunk)
                    with LOCK:
                        SENT[path] = SENT.get(path, 0) + len(chunk)
            except OSError:
                self.close_connection = True
        else:
            self.answer(404, b"no such path")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def handle_error(self, request, client_address):
        pass  # a client that went away is no news


def web_server(name, context=None, protocol="HTTP/1.1"):
    handler = type("Handler_" + name, (Handler,), {"listener": name, "protocol_version": protocol})
    server = Server(("127.0.0.1", 0), handler)
    if context is not None:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def silent_server():
    """Accepts connections and never says a word."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    held = []

    def run():
        while True:
            connection, _ = listener.accept()
            held.append(connection)

    threading.Thread(target=run, daemon=True).start()
    return listener.getsockname()[1]


def resetting_server():
    """Reads the request, then resets the connection."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)

    def run():
        while True:
            connection, _ = listener.accept()
            try:
                connection.recv(65536)
                connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\0\0\0\0\0\0\0")
            finally:
                connection.close()

    threading.Thread(target=run, daemon=True).start()
    return listener.getsockname()[1]


def refused_port():
    """A port bound but not listening: connecting to it is refused."""
    holder = socket.socket()
    holder.bind(("127.0.0.1", 0))
    refused_port.holder = holder  # kept open for the life of the process
    return holder.getsockname()[1]


def make_certificate(directory):
    key = os.path.join(directory, "key.pem")
    cert = os.path.join(directory, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                    "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return key, cert, context


def end_with_parent():
    """In a child: the kernel ends it when this script ends, however it ends."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def http2_server(directory, key, cert):
    """nghttpd (HTTP/2 over TLS only) serving p1.html ... p40.html, its frames
    logged, so that its sessions can be counted."""
    pages = os.path.join(directory, "h2")
    os.makedirs(pages, exist_ok=True)
    for i in range(1, 41):
        with open(os.path.join(pages, "p%d.html" % i), "w") as f:
            f.write('<p id="here">%d</p>' % i)
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    http2_server.log = os.path.join(directory, "nghttpd.log")
    with open(http2_server.log, "w") as log:
        http2_server.process = subprocess.Popen(
            ["nghttpd", "--verbose", "--address=127.0.0.1", "--htdocs=" + pages, str(port), key,
             cert], stdout=log, stderr=subprocess.STDOUT, preexec_fn=end_with_parent)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return port
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("nghttpd did not start")


def http2_sessions(requests):
    """The sessions nghttpd had once it has logged `requests` requests."""
    for _ in range(100):
        with open(http2_server.log) as f:
            log = f.read()
        if log.count("recv HEADERS frame") >= requests:
            break
        time.sleep(0.05)
    # Only sessions with requests: the probe of http2_server has an id too.
    return str(len(set(re.findall(r"^\[id=(\d+)\].*recv HEADERS frame", log, re.MULTILINE))))


def command(words):
    name = words[0]
    if name == "sessions":
        return http2_sessions(int(words[1]))
    with LOCK:
        if name == "requests":
            return str(len(REQUESTS.get(words[1], [])))
        if name == "methods":
            return " ".join(method for method, _, _ in REQUESTS.get(words[1], []))
        if name == "header":
            seen = REQUESTS.get(words[1], [])
            return seen[-1][2].get(words[2], "") if seen else ""
        if name == "connections":
            return str(CONNECTIONS.get(words[1], [0, 0])[1])
        if name == "sent":
            return str(SENT.get(words[1], 0))
    return "?"


def main():
    key, cert, context = make_certificate(sys.argv[1])
    ports = {
        "http": web_server("http"),
        "http2": web_server("http2"),
        "http10": web_server("http10", protocol="HTTP/1.0"),
        "https": web_server("https", context),
        "silent": silent_server(),
        "reset": resetting_server(),
        "refused": refused_port(),
        "h2": http2_server(sys.argv[1], key, cert),
    }
    for name, port in ports.items():
        print(name, port)
    print("cert", cert)
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words:
            print(command(words), flush=True)
    http2_server.process.terminate()
    http2_server.process.wait()


if __name__ == "__main__":
    main()
