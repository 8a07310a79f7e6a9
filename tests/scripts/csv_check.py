#!/usr/bin/python3
"""Reads a CSV file with Python's csv module and compares its records with the expected ones.

csv_check.py FILE.csv EXPECTED: EXPECTED holds one line per record, its fields as the hex of their
Windows-1252 bytes separated by ",". Those bytes are decoded with Python's own cp1252 codec (the
five bytes it leaves undefined as the characters of their own value), so the writer's conversion
to UTF-8 is checked against an independent one. Exit 0 when they agree, 1 with the difference.
"""
import csv
import sys


def from_1252(data):
    out = []
    for byte in data:
        try:
            out.append(bytes([byte]).decode("cp1252"))
        except UnicodeDecodeError:
            out.append(chr(byte))
    return "".join(out)


def main():
    csv_path, expected_path = sys.argv[1:3]
    with open(expected_path, encoding="ascii") as f:
        expected = [[from_1252(bytes.fromhex(field)) for field in line.split(",")]
                    for line in f.read().splitlines()]
    raw = open(csv_path, "rb").read()
    with open(csv_path, newline="", encoding="utf-8", errors="strict") as f:
        records = list(csv.reader(f, strict=True))
    problems = []
    if records != expected:
        problems.append("records %r\nexpected %r" % (records, expected))
    if not raw.endswith(b"\r\n"):
        problems.append("the last record does not end with CR LF")
    # Outside quoted fields every line end is CR LF.
    quoted = False
    for i, byte in enumerate(raw):
        if byte == ord('"'):
            quoted = not quoted
        elif byte == ord("\n") and not quoted and (i == 0 or raw[i - 1] != ord("\r")):
            problems.append("a record ends with a bare LF at byte %d" % i)
    if problems:
        print("\n".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
