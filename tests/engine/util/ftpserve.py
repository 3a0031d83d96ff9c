#!/usr/bin/python3
# A real FTP server for the client tests (pyftpdlib): serves DIR to user
# "u" with password "pw" and to anonymous, on 127.0.0.1 with port 0, prints
# the port, and ends after its time limit.
#
# usage: ftpserve.py DIR SECONDS
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, seconds = sys.argv[1], float(sys.argv[2])
    auth = DummyAuthorizer()
    auth.add_user("u", "pw", root, perm="elr")
    auth.add_anonymous(root)
    handler = FTPHandler
    handler.authorizer = auth
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    threading.Timer(seconds, server.close_all).start()
    server.serve_forever(timeout=0.5, blocking=True, handle_exit=False)


if __name__ == "__main__":
    main()
