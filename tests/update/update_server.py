#!/usr/bin/env python3
"""Serves a folder over HTTPS (and over plain HTTP on a second port) on
127.0.0.1 for the updater tests, and prints "<https port> <http port>".

/redirect?to=<url>  answers 302 to <url>
/stream/<file>      sends <file> without a Content-Length
anything else       the file under the folder
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import urllib.parse


def handler_for(folder):
    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def log_message(self, *args):
            pass

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            if url.path == "/redirect":
                target = urllib.parse.parse_qs(url.query)["to"][0]
                self.send_response(302)
                self.send_header("Location", target)
                self.send_header("Content-Length", "0")
                self.end_headers()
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
            super().do_GET()

    return Handler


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
    print(secure.server_address[1], plain.server_address[1], flush=True)
    # Ends with the test that started it.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    secure.serve_forever()


if __name__ == "__main__":
    main()
