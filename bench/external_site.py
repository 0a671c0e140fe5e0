"""The site and the servers of the external-links benchmark, on this machine
only: HOSTS web servers on ports of 127.0.0.1, each a process of its own,
that answer every request (HEAD or GET) with 200 after DELAY milliseconds
(but /robots.txt with 404 at once),
and a local site whose pages link to URLS distinct URLs spread evenly over
them.

  external_site.py SITE_DIR [HOSTS [URLS [DELAY_MS [CLOSE]]]]    (10, 10000, 50, 0)

With CLOSE 1 the servers answer in HTTP/1.0 and close every connection
after its answer, as `python3 -m http.server` does.

Writes SITE_DIR/index.html, which links to SITE_DIR/pN.html, each holding
100 external links, and SITE_DIR/urls.txt with every URL, one a line. Then
prints "ready" and answers commands on standard input until that ends:

  stats    "REQUESTS MOST" for each server on one line: the requests it
           answered and the most connections it held at once
  reset    sets those figures to zero
"""

import http.server
import os
import socketserver
import sys
import threading
import time

LINKS_PER_PAGE = 100


class Figures:
    def __init__(self):
        self.lock = threading.Lock()
        self.requests = 0
        self.open = 0
        self.most = 0


def serve(listener, delay, commands, answers, close):
    figures = Figures()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0" if close else "HTTP/1.1"

        def setup(self):
            super().setup()
            with figures.lock:
                figures.open += 1
                figures.most = max(figures.most, figures.open)

        def finish(self):
            try:
                super().finish()
            finally:
                with figures.lock:
                    figures.open -= 1

        def log_message(self, *args):
            pass

        def answer(self):
            if self.path != "/robots.txt":
                time.sleep(delay)
            with figures.lock:
                figures.requests += 1
            body = b"<!DOCTYPE html><title>x</title><p id=here>x</p>"
            self.send_response(404 if self.path == "/robots.txt" else 200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            # LinkChecker goes beyond 10 requests a second to a host only
            # when the host says so with this header.
            self.send_header("LinkChecker", "welcome")
            if close:
                self.send_header("Connection", "close")
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        do_GET = answer
        do_HEAD = answer

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True
        request_queue_size = 1024

        def handle_error(self, request, client_address):
            pass

    server = Server(("127.0.0.1", 0), Handler, bind_and_activate=False)
    server.socket = listener
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with os.fdopen(commands, "r") as orders, os.fdopen(answers, "w") as out:
        for line in orders:
            with figures.lock:
                if line.strip() == "reset":
                    figures.requests = figures.most = 0
                out.write("%d %d\n" % (figures.requests, figures.most))
            out.flush()
    os._exit(0)


def main():
    site = sys.argv[1]
    hosts = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    urls = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    delay = (int(sys.argv[4]) if len(sys.argv) > 4 else 50) / 1000
    close = len(sys.argv) > 5 and sys.argv[5] == "1"

    import socket
    children = []
    ports = []
    for _ in range(hosts):
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1024)
        ports.append(listener.getsockname()[1])
        to_child = os.pipe()
        from_child = os.pipe()
        if os.fork() == 0:
            os.close(to_child[1])
            os.close(from_child[0])
            serve(listener, delay, to_child[0], from_child[1], close)
        listener.close()
        os.close(to_child[0])
        os.close(from_child[1])
        children.append((os.fdopen(to_child[1], "w"), os.fdopen(from_child[0], "r")))

    os.makedirs(site, exist_ok=True)
    every = ["http://127.0.0.1:%d/page/%d" % (ports[i % hosts], i) for i in range(urls)]
    with open(os.path.join(site, "urls.txt"), "w") as out:
        out.writelines(url + "\n" for url in every)
    pages = []
    for start in range(0, urls, LINKS_PER_PAGE):
        name = "p%d.html" % (start // LINKS_PER_PAGE)
        pages.append(name)
        with open(os.path.join(site, name), "w") as out:
            out.write("<!DOCTYPE html><title>%s</title>\n" % name)
            for url in every[start:start + LINKS_PER_PAGE]:
                out.write('<a href="%s">x</a>\n' % url)
    with open(os.path.join(site, "index.html"), "w") as out:
        out.write("<!DOCTYPE html><title>index</title>\n")
        for name in pages:
            out.write('<a href="%s">%s</a>\n' % (name, name))

    print("ready", flush=True)
    for line in sys.stdin:
        figures = []
        for orders, answers in children:
            orders.write(line)
            orders.flush()
            figures.append(answers.readline().strip())
        print(" ".join(figures), flush=True)


if __name__ == "__main__":
    main()
