#!/usr/bin/env python3
"""A scripted ClickHouse HTTP endpoint for reply shapes a real server does not
produce on demand. It listens on 127.0.0.1 on a free port, prints the port on
its first output line, and answers every POST by the `database` query value:

  echo...         200, TabSeparatedWithNames of what arrived: the method, path,
                  query values, header fields and body
  readonly        as a server answers an account whose profile is read-only:
                  a request that changes a setting (a query value that is
                  not one of the HTTP interface's own) gets 500 and the
                  server's code 164 naming the first such setting, an INSERT
                  gets 500 and code 164 too; anything else is answered as echo
  mid_error       200, two rows, then a row that reads like the server's exception
  first_row_error 200, the header, then a row that reads like the server's exception
  many_rows       200, the rows 1, 2, 3 ... in a body twice the limit
  endless         200, the rows 1, 2, 3 ... until the client hangs up
  endless_gzip    the same, gzip-encoded
  oversized       200, a body one byte over 10,485,760 bytes
  at_limit        200, a body of exactly 10,485,760 bytes
  oversized_error 500, a body one byte over the limit
  gzip            200, a gzip-encoded body
  broken_gzip     200, Content-Encoding gzip over bytes that are not gzip
  broken_gzip_500 500, the same
  crlf            200, lines ending in CR LF, a blank line, a trailing tab
  empty           200, no body
  not_utf8        200, bytes that are not UTF-8
  redirect        302 to another address on the same port
  cut             200 with a Content-Length longer than what is sent
  status_999      a status line the client cannot take
A request whose body asks for TabSeparatedWithNamesAndTypes gets a line of
types (String for every column) after the first line of each 200 reply.
It ends when its standard input closes.
"""
import gzip
import http.server
import sys
import threading
import urllib.parse
import zlib

LIMIT = 10 * 1024 * 1024


def tsv(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
            .replace("\r", "\\r"))


# Query values the HTTP interface takes itself; every other one is a setting.
HTTP_PARAMETERS = {"query", "database", "default_format", "user", "password", "quota_key",
                   "stacktrace", "buffer_size", "wait_end_of_query", "session_id",
                   "session_timeout", "session_check", "compress", "decompress"}


def readonly_refusal(query_pairs, body):
    """The read-only profile's refusal of a request, or None."""
    for name, _ in query_pairs:
        if name not in HTTP_PARAMETERS:
            return ("Code: 164, e.displayText() = DB::Exception: Cannot override setting (%s) in "
                    "readonly mode, e.what() = DB::Exception\n" % name)
    if body.lstrip().upper().startswith(b"INSERT"):
        return ("Code: 164, e.displayText() = DB::Exception: Cannot insert into table in "
                "readonly mode, e.what() = DB::Exception\n")
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def typed(self, body):
        """`body` with the types line after its first line, when asked for."""
        if not self.wants_types:
            return body
        first, sep, rest = body.partition(b"\n")
        if not sep:
            return body
        names = first.rstrip(b"\r").split(b"\t")
        return first + b"\n" + b"\t".join(b"String" for _ in names) + b"\n" + rest

    def reply(self, status, body, headers=()):
        if status == 200 and not any(name == "Content-Encoding" for name, _ in headers):
            body = self.typed(body)
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if not any(name == "Content-Length" for name, _ in headers):
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.wants_types = body.endswith(b"FORMAT TabSeparatedWithNamesAndTypes")
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        scenario = query.get("database", [""])[0]
        if scenario == "readonly":
            refusal = readonly_refusal(urllib.parse.parse_qsl(url.query, keep_blank_values=True),
                                       body)
            if refusal is not None:
                self.reply(500, refusal.encode())
                return
            scenario = "echo"
        if scenario.startswith("echo"):
            lines = ["what\tvalue", "method\t" + tsv(self.command), "path\t" + tsv(url.path),
                     "query\t" + tsv(url.query)]
            for name, values in query.items():
                for value in values:
                    lines.append("query:" + tsv(name) + "\t" + tsv(value))
            for name, value in self.headers.items():
                lines.append("header:" + tsv(name.lower()) + "\t" + tsv(value))
            lines.append("body\t" + tsv(body.decode("utf-8", "replace")))
            self.reply(200, ("\n".join(lines) + "\n").encode())
        elif scenario == "mid_error":
            self.reply(200, b"n\n1\n2\nCode: 395, e.displayText() = DB::Exception: Value passed "
                            b"to 'throwIf' function is non zero, e.what() = DB::Exception\n")
        elif scenario == "first_row_error":
            self.reply(200, b"n\nCode: 395, e.displayText() = DB::Exception: Value passed "
                            b"to 'throwIf' function is non zero, e.what() = DB::Exception\n")
        elif scenario == "many_rows":
            body = bytearray(b"n\n")
            i = 1
            while len(body) <= 2 * LIMIT:
                body += b"%d\n" % i
                i += 1
            self.reply(200, bytes(body))
        elif scenario in ("endless", "endless_gzip"):
            self.send_response(200)
            packer = None
            if scenario == "endless_gzip":
                self.send_header("Content-Encoding", "gzip")
                packer = zlib.compressobj(6, zlib.DEFLATED, 31)
            self.end_headers()
            self.close_connection = True
            i = 1
            try:
                head = self.typed(b"n\n")
                self.wfile.write(head) if packer is None else self.wfile.write(packer.compress(head))
                while True:
                    chunk = b"".join(b"%d\n" % n for n in range(i, i + 1000))
                    i += 1000
                    if packer is not None:
                        chunk = packer.compress(chunk) + packer.flush(zlib.Z_SYNC_FLUSH)
                    self.wfile.write(chunk)
                    self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif scenario == "oversized":
            self.reply(200, b"x\n" + b"y" * (LIMIT - 1))
        elif scenario == "at_limit":
            types = len(b"String\n") if self.wants_types else 0
            self.reply(200, b"x\n" + b"y" * (LIMIT - 3 - types) + b"\n")
        elif scenario == "oversized_error":
            self.reply(500, b"E" * (LIMIT + 1))
        elif scenario == "gzip":
            self.reply(200, gzip.compress(self.typed(b"a\tb\n1\t\\N\n")), [("Content-Encoding", "gzip")])
        elif scenario in ("broken_gzip", "broken_gzip_500"):
            status = 200 if scenario == "broken_gzip" else 500
            self.reply(status, b"\x1f\x8b\x08\x00not gzip at all", [("Content-Encoding", "gzip")])
        elif scenario == "crlf":
            self.reply(200, b"a\tb\r\n1\t2\r\n\r\nx\t\r\n")
        elif scenario == "empty":
            self.reply(200, b"")
        elif scenario == "not_utf8":
            self.reply(200, b"v\na\xffb\n")
        elif scenario == "redirect":
            port = self.server.server_address[1]
            self.reply(302, b"", [("Location", "http://127.0.0.2:%d/?database=echo" % port)])
        elif scenario == "cut":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"a\n1\n")
            self.wfile.flush()
            self.close_connection = True
        elif scenario == "status_999":
            self.wfile.write(b"HTTP/1.1 abc Nonsense\r\n\r\n")
            self.close_connection = True
        else:
            self.reply(404, b"unknown scenario\n")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
