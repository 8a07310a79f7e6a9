#!/usr/bin/python3
"""Parses a JSON list with Python's json module and prints it in a form the tests compare.

json_check.py FILE: FILE must hold one array of objects whose values are all strings, every
object with the same keys in the same order. Prints the keys on one line (joined by ","), then
one line per object: the hex of each value's UTF-8 bytes, joined by ",". Exit 1 with the reason
when the file is no such array.
"""
import json
import sys


def main():
    with open(sys.argv[1], encoding="utf-8", errors="strict") as f:
        data = json.load(f)
    if not isinstance(data, list):
        print("not an array")
        return 1
    keys = None
    lines = []
    for item in data:
        if not isinstance(item, dict):
            print("not an object: %r" % (item,))
            return 1
        if keys is None:
            keys = list(item.keys())
        if list(item.keys()) != keys:
            print("keys %r differ from %r" % (list(item.keys()), keys))
            return 1
        if not all(isinstance(value, str) for value in item.values()):
            print("a value is no string: %r" % (item,))
            return 1
        lines.append(",".join(value.encode("utf-8").hex() for value in item.values()))
    print(",".join(keys or []))
    for line in lines:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
