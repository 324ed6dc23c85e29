#!/usr/bin/env python3
"""Serves a folder over HTTPS (and over plain HTTP on a second port) on
127.0.0.1 for the updater tests, runs a CONNECT proxy on a third port that
appends each tunnel's target to <folder>/proxy.log, and prints
"<https port> <http port> <proxy port>".

/redirect?to=<url>  answers 302 to <url>
/endless-redirect?to=<url>
                    answers 302 to <url> with a body that goes on until the
                    client stops reading (256 MiB at most)
/hops/<n>/<file>    answers 302 to /hops/<n - 1>/<file> with the 6-byte body
                    "moved\n"; /hops/0/<file> is <file>
/stream/<file>      sends <file> without a Content-Length
/drip/<file>?bps=N&fast=M
                    sends <file> with its Content-Length: its first M bytes
                    (none when not given) at once, the rest at N bytes a second
                    (2 when not given), in ten pieces a second at most
anything else       the file under the folder
"""
import argparse
import http.server
import os
import select
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse


def handler_for(folder):
    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def log_message(self, *args):
            pass

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            if url.path in ("/redirect", "/endless-redirect"):
                endless = url.path == "/endless-redirect"
                self.send_response(302)
                self.send_header("Location", urllib.parse.parse_qs(url.query)["to"][0])
                self.send_header("Connection" if endless else "Content-Length",
                                 "close" if endless else "0")
                self.end_headers()
                for _ in range(4096 if endless else 0):
                    self.wfile.write(b"x" * 65536)
                self.close_connection = endless
                return
            if url.path.startswith("/hops/"):
                hops, _, name = url.path[len("/hops/"):].partition("/")
                if int(hops) > 0:
                    self.send_response(302)
                    self.send_header("Location", f"/hops/{int(hops) - 1}/{name}")
                    self.send_header("Content-Length", "6")
                    self.end_headers()
                    self.wfile.write(b"moved\n")
                    return
                self.path = "/" + name
                super().do_GET()
                return
            if url.path.startswith("/stream/"):
                name = os.path.join(folder, url.path[len("/stream/"):])
                if not os.path.isfile(name):
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.end_headers()
                with open(name, "rb") as f:
                    while chunk := f.read(4096):
                        self.wfile.write(chunk)
                        self.wfile.flush()
                self.close_connection = True
                return
            if url.path.startswith("/drip/"):
                name = os.path.join(folder, url.path[len("/drip/"):])
                if not os.path.isfile(name):
                    self.send_error(404)
                    return
                with open(name, "rb") as f:
                    data = f.read()
                query = urllib.parse.parse_qs(url.query)
                rate = int(query.get("bps", ["2"])[0])
                fast = int(query.get("fast", ["0"])[0])
                piece = max(1, rate // 10)
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data[:fast])
                self.wfile.flush()
                for at in range(fast, len(data), piece):
                    self.wfile.write(data[at:at + piece])
                    self.wfile.flush()
                    time.sleep(piece / rate)
                return
            super().do_GET()

    return Handler


def proxy_for(folder):
    class Proxy(socketserver.StreamRequestHandler):
        def handle(self):
            request = self.rfile.readline().decode("latin-1").split()
            while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                pass
            if len(request) < 2 or request[0] != "CONNECT":
                self.wfile.write(b"HTTP/1.1 405 Method Not Allowed\r\n\r\n")
                return
            host, port = request[1].rsplit(":", 1)
            with open(os.path.join(folder, "proxy.log"), "a") as log:
                log.write(request[1] + "\n")
            upstream = socket.create_connection((host, int(port)))
            self.wfile.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
            self.wfile.flush()
            ends = [self.connection, upstream]
            while True:
                ready, _, _ = select.select(ends, [], [], 30)
                if not ready:
                    break
                for end in ready:
                    data = end.recv(65536)
                    if not data:
                        upstream.close()
                        return
                    (upstream if end is self.connection else self.connection).sendall(data)

    return Proxy


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    args = parser.parse_args()

    handler = handler_for(args.dir)
    # A client that stops reading (a refused download) is no server error.
    http.server.ThreadingHTTPServer.handle_error = lambda *_: None
    secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    proxy = socketserver.ThreadingTCPServer(("127.0.0.1", 0), proxy_for(args.dir))
    proxy.daemon_threads = True
    threading.Thread(target=proxy.serve_forever, daemon=True).start()
    print(secure.server_address[1], plain.server_address[1], proxy.server_address[1], flush=True)
    # Ends with the test that started it.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    secure.serve_forever()


if __name__ == "__main__":
    main()
