#!/usr/bin/python3
"""The vendor's FTP account of the sample marketplace: a read-only loopback FTP server.

Prints "PORT <n>" on one line once it listens, then serves until it is terminated.
The password may be given with --password or, to keep it out of the process list, through
the environment variable named by --password-env.
"""

import argparse
import logging
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--user", required=True)
    secret = parser.add_mutually_exclusive_group(required=True)
    secret.add_argument("--password")
    secret.add_argument("--password-env", metavar="NAME")
    parser.add_argument("--dir", required=True, help="the account's start directory")
    return parser.parse_args()


def main():
    args = parse_arguments()
    password = args.password
    if args.password_env is not None:
        password = os.environ.get(args.password_env)
        if password is None:
            sys.exit("ftp_server.py: environment variable %s is not set" % args.password_env)

    # Quiet: pyftpdlib would otherwise log every command to stderr.
    library_log = logging.getLogger("pyftpdlib")
    library_log.addHandler(logging.NullHandler())
    library_log.setLevel(logging.CRITICAL)
    library_log.propagate = False

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, password, os.path.abspath(args.dir), perm="elr")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    Handler.banner = "Sample vendor FTP server ready."
    # Active mode only ever connects back to the client's own address (the default).
    Handler.permit_foreign_addresses = False

    server = FTPServer(("127.0.0.1", args.port), Handler)
    server.max_cons = 64

    def stop(signum, frame):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)

    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever(handle_exit=True)
    finally:
        server.close_all()


if __name__ == "__main__":
    main()
