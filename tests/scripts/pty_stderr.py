#!/usr/bin/python3
"""Runs a program with its standard error on a pseudo-terminal and prints what it wrote there.

pty_stderr.py PROGRAM ARGS...: standard output goes to /dev/null, standard error to the
terminal; the bytes read from the terminal are written to this script's standard output, and the
script exits with the program's status.
"""
import os
import pty
import subprocess
import sys


def main():
    master, slave = pty.openpty()
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=null,
                                 stderr=slave)
    os.close(slave)
    seen = bytearray()
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # EIO once the child has closed its end
            break
        if not chunk:
            break
        seen += chunk
    os.close(master)
    status = child.wait()
    sys.stdout.buffer.write(bytes(seen))
    return status


if __name__ == "__main__":
    sys.exit(main())
