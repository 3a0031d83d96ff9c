#!/usr/bin/python3
# A scripted HTTP server for the client tests: answers each connection with
# the next raw response of its script and records every request's bytes.
# It binds the given loopback address with port 0, prints the port, and
# ends after its responses are used up or after its time limit.
#
# usage: httpscript.py SCRIPT.json
# script: {"host": "127.0.0.1", "seconds": 20, "log": PATH,
#          "responses": [{"raw": TEXT, "body": N, "fill": "x", "pause": S,
#                         "close": true}, ...]}
#   raw   the response text (latin-1), sent first; %PORT% names the port
#   body  then N bytes of `fill` (for long bodies)
#   pause seconds to wait before answering (after reading the request)
#   then  text sent after `gap` seconds more (a response in two pieces)
#   drip  texts sent one by one, `gap` seconds apart
import json
import socket
import sys
import time


def read_request(conn):
    data = b""
    conn.settimeout(5)
    while b"\r\n\r\n" not in data:
        part = conn.recv(65536)
        if not part:
            return data
        data += part
    head, _, rest = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    want = length + 2 if length else 0  # the client ends posted data with CR LF
    while len(rest) < want:
        part = conn.recv(65536)
        if not part:
            break
        rest += part
    return head + b"\r\n\r\n" + rest


def main():
    script = json.load(open(sys.argv[1]))
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((script.get("host", "127.0.0.1"), 0))
    srv.listen(8)
    port = srv.getsockname()[1]
    print(port, flush=True)
    deadline = time.time() + script.get("seconds", 20)
    log = open(script["log"], "ab") if script.get("log") else None
    for resp in script["responses"]:
        left = deadline - time.time()
        if left <= 0:
            break
        srv.settimeout(left)
        try:
            conn, _ = srv.accept()
        except OSError:
            break
        try:
            request = read_request(conn)
            if log:
                log.write(request + b"\n=====\n")
                log.flush()
            time.sleep(resp.get("pause", 0))
            conn.sendall(resp.get("raw", "").replace("%PORT%", str(port)).encode("latin-1"))
            if "then" in resp:
                time.sleep(resp.get("gap", 0.2))
                conn.sendall(resp["then"].encode("latin-1"))
            for piece in resp.get("drip", []):
                time.sleep(resp.get("gap", 0.2))
                conn.sendall(piece.encode("latin-1"))
            n = resp.get("body", 0)
            fill = resp.get("fill", "x").encode("latin-1") * 65536
            while n > 0:
                piece = fill[: min(n, len(fill))]
                conn.sendall(piece)
                n -= len(piece)
        except OSError:
            pass
        finally:
            conn.close()
    srv.close()


if __name__ == "__main__":
    main()
