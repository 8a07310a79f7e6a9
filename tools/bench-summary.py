#!/usr/bin/env python3
"""The summary of ./dev bench: one row per figure of the load speed goals, read from the
benchmarks' JSON files (medians of their repetitions) and the scripts' "figure NAME VALUE" lines,
all in the results directory given as the only argument."""

import json
import pathlib
import re
import sys

MB = 1e6

# Where each figure comes from: (file stem, benchmark name pattern, what of it), or
# ("script", figure name) for the scripts' lines; how to show it; the goal and its test.
ROWS = [
    ("Start-up to the splash closing, size 12 (2,000 categories)",
     ("full_load_12", r"^BM_StartUpLoad", "real_time"), "{:.0f} ms", "<= 1500 ms",
     lambda v: v <= 1500),
    ("Start-up to the splash closing, size 32 (5,000 categories)",
     ("full_load_32", r"^BM_StartUpLoad", "real_time"), "{:.0f} ms", "<= 2000 ms",
     lambda v: v <= 2000),
    ("Keyword file reader",
     ("keywords_bench", r"^BM_KeywordFileReader", "mb_per_second"), "{:.0f} MB/s", ">= 1000 MB/s",
     lambda v: v >= 1000),
    ("  memmem over the same bytes",
     ("keywords_bench", r"^BM_MemmemKeywordFile", "mb_per_second"), "{:.0f} MB/s", "", None),
    ("Auctions counter with its sort",
     ("auctions_bench", r"^BM_CountAuctions", "mb_per_second"), "{:.0f} MB/s", ">= 1000 MB/s",
     lambda v: v >= 1000),
    ("  memmem over the same bytes",
     ("auctions_bench", r"^BM_MemmemOverviewPage", "mb_per_second"), "{:.0f} MB/s", "", None),
    ("Wholesale reader",
     ("keywords_bench", r"^BM_WholesaleFileReader", "mb_per_second"), "{:.0f} MB/s",
     ">= 1000 MB/s", lambda v: v >= 1000),
    ("  memmem over the same bytes",
     ("keywords_bench", r"^BM_MemmemWholesaleFile", "mb_per_second"), "{:.0f} MB/s", "", None),
    ("CleanText",
     ("text_bench", r"^BM_CleanText", "mb_per_second"), "{:.0f} MB/s", ">= 2000 MB/s",
     lambda v: v >= 2000),
    ("  memmem over the same bytes",
     ("text_bench", r"^BM_MemmemPage1MB", "mb_per_second"), "{:.0f} MB/s", "", None),
    ("bidmoor-cli keywords usa --tree, size 512, x curl",
     ("script", "cli_keywords_tree_vs_curl"), "{:.1f} x", "<= 2 x", lambda v: v <= 2),
    ("  its peak memory, x the file",
     ("script", "cli_keywords_tree_peak_vs_file"), "{:.2f} x", "<= 2 x", lambda v: v <= 2),
    ("bidmoor-cli auctions usa, size 512, x curl",
     ("script", "cli_auctions_vs_curl"), "{:.1f} x", "<= 2 x", lambda v: v <= 2),
    ("Longest GUI-thread block in a refresh, size 512",
     ("full_load_512", r"^BM_RefreshLoad", "max_gui_block_ms"), "{:.0f} ms", "< 100 ms",
     lambda v: v < 100),
    ("Watch update of 500 items at 20 ms, x curl -Z",
     ("watch_bench", r"^BM_WatchBesideCurl", "x_curl"), "{:.2f} x", "<= 1.5 x",
     lambda v: v <= 1.5),
    ("Hot item query of 2,000 pages at 20 ms, x curl rounds",
     ("hot_item_query_bench", r"^BM_HotItemQueryBesideCurl", "x_curl"), "{:.2f} x", "<= 1.1 x",
     lambda v: v <= 1.1),
    ("Related search of 500 pages at 20 ms, x curl rounds",
     ("related_search_bench", r"^BM_RelatedBesideCurl/pages:500", "x_curl"), "{:.2f} x",
     "<= 1.1 x", lambda v: v <= 1.1),
    ("Related search of 2,000 pages at 20 ms, x curl rounds",
     ("related_search_bench", r"^BM_RelatedBesideCurl/pages:2000", "x_curl"), "{:.2f} x",
     "<= 1.1 x", lambda v: v <= 1.1),
    ("  its peak threads",
     ("related_search_bench", r"^BM_RelatedBesideCurl/pages:2000", "peak_threads"), "{:.0f}",
     "<= 2 x cores + 8", None),
    ("Longest GUI-thread block, 100,000 rows from 30 tasks",
     ("gui_block_bench", r"^BM_RowsArrive/tasks:30/spread_ms:0", "largest_gap_ms"), "{:.1f} ms", "< 16 ms",
     lambda v: v < 16),
    ("Longest GUI-thread block, sorting 100,000 rows",
     ("gui_block_bench", r"^BM_HeadingClick", "largest_gap_ms"), "{:.1f} ms", "< 16 ms",
     lambda v: v < 16),
    ("RSS after five refreshes over the first load, size 125",
     ("refresh_memory_bench", r"^BM_RefreshMemory", "worst_over_load_pct"), "{:+.1f} %",
     "<= 15 %", lambda v: v <= 15),
]


def benchmark_value(results, stem, pattern, what):
    path = results / f"{stem}.json"
    if not path.exists():
        return None
    runs = json.loads(path.read_text()).get("benchmarks", [])
    matching = [r for r in runs if re.search(pattern, r.get("run_name", r["name"]))]
    # The median of the repetitions when there is one, else the single run.
    medians = [r for r in matching if r.get("aggregate_name") == "median"]
    chosen = medians or [r for r in matching if r.get("run_type") != "aggregate"]
    if not chosen:
        return None
    run = chosen[0]
    if what == "mb_per_second":
        return run["bytes_per_second"] / MB if "bytes_per_second" in run else None
    if what == "real_time":
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run.get("time_unit", "ns")]
        return run["real_time"] * scale
    return run.get(what)


def script_figures(results):
    figures = {}
    for path in results.glob("*.txt"):
        for line in path.read_text(errors="replace").splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[0] == "figure":
                figures[parts[1]] = float(parts[2])
    return figures


def main():
    results = pathlib.Path(sys.argv[1])
    figures = script_figures(results)
    print()
    print(f"{'Figure':<60} {'Measured':>12}  {'Goal':<14} Met")
    for label, source, form, goal, met in ROWS:
        if source[0] == "script":
            value = figures.get(source[1])
        else:
            value = benchmark_value(results, *source)
        shown = form.format(value) if value is not None else "not measured"
        verdict = "" if met is None or value is None else ("yes" if met(value) else "NO")
        print(f"{label:<60} {shown:>12}  {goal:<14} {verdict}")


if __name__ == "__main__":
    main()
