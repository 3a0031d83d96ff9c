#!/usr/bin/python3
# A scripted FTP responder for the client's edge cases: a greeting, one
# reply per command word, a passive data listener on 127.0.0.1 whose PASV
# reply may name another address, the file's bytes, and the reply after
# the transfer. Records the command lines it received. One connection;
# ends after it or after its time limit.
#
# usage: ftpscript.py SCRIPT.json
# script: {"seconds": 10, "log": PATH, "greeting": TEXT,
#          "replies": {"USER": TEXT, ...}, "pasvName": "127,0,0,2",
#          "data": TEXT, "dataSize": N (bytes more), "final": TEXT,
#          "dataDrip": [TEXT, ...] (sent one by one, "dataGap" seconds
#          apart, after the data), "closeAfter": WORD}
import json
import socket
import sys
import time


def main():
    script = json.load(open(sys.argv[1]))
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    print(srv.getsockname()[1], flush=True)
    deadline = time.time() + script.get("seconds", 10)
    srv.settimeout(script.get("seconds", 10))
    log = open(script["log"], "a") if script.get("log") else None
    try:
        conn, _ = srv.accept()
    except OSError:
        return
    conn.settimeout(max(1, deadline - time.time()))
    conn.sendall(script.get("greeting", "220 ready\r\n").encode("latin-1"))
    data_srv = None
    buf = b""
    try:
        while time.time() < deadline:
            while b"\n" not in buf:
                part = conn.recv(4096)
                if not part:
                    return
                buf += part
            line, _, buf = buf.partition(b"\n")
            line = line.rstrip(b"\r").decode("latin-1")
            if log:
                log.write(line + "\n")
                log.flush()
            word = line.split(" ")[0]
            if word == script.get("closeAfter"):
                return
            reply = script.get("replies", {}).get(word, "500 what\r\n")
            if word == "PASV" and reply == "auto":
                data_srv = socket.socket()
                data_srv.bind(("127.0.0.1", 0))
                data_srv.listen(1)
                port = data_srv.getsockname()[1]
                name = script.get("pasvName", "127,0,0,1")
                reply = "227 Entering Passive Mode (%s,%d,%d)\r\n" % (name, port // 256, port % 256)
            conn.sendall(reply.encode("latin-1"))
            if word == "RETR" and data_srv is not None and reply.startswith("150"):
                data_srv.settimeout(5)
                d, _ = data_srv.accept()
                if log:
                    log.write("DATA-CONNECTED\n")
                    log.flush()
                time.sleep(script.get("dataPause", 0))
                d.sendall(script.get("data", "").encode("latin-1"))
                try:
                    for piece in script.get("dataDrip", []):
                        time.sleep(script.get("dataGap", 0.2))
                        d.sendall(piece.encode("latin-1"))
                except OSError:
                    pass
                if script.get("dataSize"):
                    try:
                        d.sendall(b"x" * script["dataSize"])
                    except OSError:
                        pass
                d.close()
                conn.sendall(script.get("final", "226 done\r\n").encode("latin-1"))
    except OSError:
        pass
    finally:
        conn.close()


if __name__ == "__main__":
    main()
