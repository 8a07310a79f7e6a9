#!/usr/bin/env bash
# bidmoor-cli beside curl of the very files it reads, on the sample marketplace, in one run:
#   keywords usa --tree   vs  curl of the USA keyword file   (wall time and peak RSS)
#   auctions usa          vs  curl of both listings overview pages, fetched at the same time as
#                             the program fetches them
# Medians of RUNS runs each, the two sides taking turns so that a busy moment hits both.
#
# usage: bench/cli_vs_curl.sh [BUILD_DIR] [SIZE] [RUNS]   (defaults: build-bench 512 5)
# Prints a table, and one "figure NAME VALUE" line per figure for ./dev bench's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$(realpath "${1:-build-bench}")
SIZE=${2:-512}
RUNS=${3:-5}
CLI=$BUILD/bidmoor-cli
SERVER=$BUILD/tools/sample-server/bidmoor-sample-server
for f in "$CLI" "$SERVER" /usr/bin/time /usr/bin/curl; do
  [ -x "$f" ] || { echo "cli_vs_curl: missing $f" >&2; exit 2; }
done

WORK=$(mktemp -d)
SERVER_PID=
cleanup() {
  if [ -n "$SERVER_PID" ]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

"$SERVER" --port 0 --size "$SIZE" --settings-out "$WORK/bidmoor.ini" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
for _ in $(seq 1 300); do
  [ -s "$WORK/bidmoor.ini" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || break
  sleep 0.1
done
[ -s "$WORK/bidmoor.ini" ] || { echo "cli_vs_curl: the sample marketplace did not start" >&2; cat "$WORK/server.log" >&2; exit 1; }

# key SECTION KEY: a value of the settings file the server wrote.
key() {
  awk -F= -v section="[$1]" -v name="$2" '
    /^\[/ { in_section = ($0 == section) }
    in_section && $1 == name { sub(/^[^=]*=/, ""); print; exit }' "$WORK/bidmoor.ini"
}
VENDOR=$(key vendor web_site)
USA_OVERVIEW=$(key usa listings_url)
UK_OVERVIEW=$(key uk listings_url)
KEYWORD_FILE="$VENDOR/CategoryListUSA2.txt"
CURL=(/usr/bin/curl -s -f --noproxy '*' -H 'Accept: text/plain, text/html, text/htm' -A 'HTML Get Sample')

# One warm-up of each, so the server's first answer (it makes pages lazily) is not timed.
"${CURL[@]}" -o "$WORK/keywords.txt" "$KEYWORD_FILE"
"${CURL[@]}" -o /dev/null "$USA_OVERVIEW" -o /dev/null "$UK_OVERVIEW"
"$CLI" --settings "$WORK/bidmoor.ini" keywords usa --tree >/dev/null
"$CLI" --settings "$WORK/bidmoor.ini" auctions usa >/dev/null 2>&1
FILE_BYTES=$(stat -c %s "$WORK/keywords.txt")

# measure NAME COMMAND...: appends "seconds kilobytes" of one run to $WORK/NAME: the wall time
# from the clock in nanoseconds (/usr/bin/time rounds to 10 ms, coarse beside curl), the peak
# RSS from /usr/bin/time.
measure() {
  local name=$1 start end
  shift
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$WORK/time.out" "$@" >/dev/null 2>"$WORK/run.err" || {
    echo "cli_vs_curl: $name failed:" >&2
    cat "$WORK/run.err" >&2
    exit 1
  }
  end=$(date +%s%N)
  echo "$(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }') $(tail -n 1 "$WORK/time.out")" \
    >>"$WORK/$name"
}

for _ in $(seq 1 "$RUNS"); do
  measure curl_keywords "${CURL[@]}" -o /dev/null "$KEYWORD_FILE"
  measure cli_keywords "$CLI" --settings "$WORK/bidmoor.ini" keywords usa --tree
  measure curl_overviews "${CURL[@]}" -Z --parallel-immediate -o /dev/null "$USA_OVERVIEW" \
    -o /dev/null "$UK_OVERVIEW"
  measure cli_auctions "$CLI" --settings "$WORK/bidmoor.ini" auctions usa
done

# median NAME COLUMN: the median of one column (1 seconds, 2 kilobytes) of a measured command.
median() {
  cut -d' ' -f"$2" "$WORK/$1" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ck=$(median curl_keywords 1)
kk=$(median cli_keywords 1)
km=$(median cli_keywords 2)
co=$(median curl_overviews 1)
ka=$(median cli_auctions 1)
am=$(median cli_auctions 2)
awk -v size="$SIZE" -v runs="$RUNS" -v bytes="$FILE_BYTES" -v ck="$ck" -v kk="$kk" -v km="$km" \
  -v co="$co" -v ka="$ka" -v am="$am" 'BEGIN {
  mb = 1024 * 1024
  printf "Sample size %d, medians of %d runs, USA keyword file %.1f MB\n", size, runs, bytes / mb
  printf "  %-32s %9s %9s %8s %10s\n", "", "bidmoor", "curl", "ratio", "peak RSS"
  printf "  %-32s %8.3fs %8.3fs %7.1fx %7.1f MB (%.2f x the file)\n", "keywords usa --tree", kk, ck,
    kk / ck, km / 1024, km * 1024 / bytes
  printf "  %-32s %8.3fs %8.3fs %7.1fx %7.1f MB\n", "auctions usa (both overviews)", ka, co,
    ka / co, am / 1024
  printf "figure cli_keywords_tree_vs_curl %.2f\n", kk / ck
  printf "figure cli_keywords_tree_peak_vs_file %.2f\n", km * 1024 / bytes
  printf "figure cli_keywords_tree_peak_mb %.1f\n", km / 1024
  printf "figure cli_auctions_vs_curl %.2f\n", ka / co
}'
