#!/usr/bin/python3
"""Writes the hostile inputs: pages and files whose parse once took time or memory that grew
with the square of their size, as OUT/<target>/hostile_*.

  make_hostile_corpus.py OUT          half a megabyte each; the build writes them to
                                      build*/fuzz/hostile, where CTest replays them and
                                      `./dev fuzz` runs each once under the fuzzer's limits
  make_hostile_corpus.py --small OUT  4 KB each, the copies in fuzz/corpus that the fuzzer
                                      mutates (run it with OUT = fuzz/corpus after a change)"""

import os
import sys

HOST = b"listings.usa.localhost"
SUFFIX = b".usa.localhost"
SMALL = 4 << 10


def repeat(unit, size):
    return unit * max(1, size // len(unit))


def inputs(size):
    """(target, name, bytes) of every hostile input, `size` bytes or so each."""
    # The marker after a bold category name and nothing else.
    markers = repeat(b"</b></a> (", size)
    marker_lines = repeat(b"</b></a> (\n", size)
    # One bold category link over and over, with no link that ends its section.
    repeated = repeat(b'<a href="http://' + HOST + b'/Books/ListingItemList"><b>Books</b></a>'
                      b" (12)<br>\n", size)
    # Distinct bold categories, each key located by the count.
    distinct = b""
    i = 0
    while len(distinct) < size:
        distinct += (b'<a href="http://%s/c%d/ListingItemList"><b>C%d</b></a> (%d)'
                     b'<a href="http://%s/more/">more</a>\n' % (HOST, i, i, i, HOST))
        i += 1
    for name, page in (("markers.html", markers), ("marker_lines.html", marker_lines),
                       ("repeated_category.html", repeated),
                       ("distinct_categories.html", distinct)):
        yield "listings_overview", name, page
        yield "auctions_count", name, HOST + b"\n" + SUFFIX + b"\n" + page
    # Bare category lines, empty lines, and one keyword line of the shortest pairs.
    for target in ("keyword_file", "wholesale_file"):
        yield target, "category_lines.txt", repeat(b"~CAT~\n", size // 2)
        yield target, "empty_lines.txt", repeat(b"\n", size // 2)
        yield target, "short_pairs.txt", b"~CAT~c~|~a~|~\n~KEYWORD~" + repeat(b"k~|~s~|~",
                                                                               size // 2)
    # Text that every cleaning step rewrites.
    yield "text", "cleaning.txt", (b"\0" * 8 + b"&amp;\n&\n" +
                                   repeat(b"&#34;&#38;&#39;<wbr></wbr><b></b>&amp;&quot;%20%2E",
                                          size // 2))
    # Term links with no "<" or "&" before them, so that every count looks back over the page.
    yield "search_terms_scan", "bare_terms.html", repeat(b"suggestion/?term=x&mkt", size)
    yield "search_terms_scan", "far_tags.html", (b"<td>&nbsp;" + b"9" * (size // 2) +
                                                 repeat(b"suggestion/?term=%20&mkt", size // 2))


def main(args):
    small = "--small" in args
    folders = [a for a in args if a != "--small"]
    if len(folders) != 1:
        sys.exit(__doc__)
    for target, name, data in inputs(SMALL if small else 512 << 10):
        path = os.path.join(folders[0], target)
        os.makedirs(path, exist_ok=True)
        with open(os.path.join(path, "hostile_" + name), "wb") as out:
            out.write(data)


main(sys.argv[1:])
