#!/usr/bin/env bash
# The README's screenshots: runs Bidmoor on the sample marketplace that BIDMOOR_SETTINGS points
# at, on the X display of the caller, drives it with xdotool and saves one PNG per scene, cropped
# to its window and reduced to a palette. `./dev screenshot --all` runs it under Xvfb, where no
# window manager places, decorates or focuses the windows.
#
#   tools/screenshots.sh BIDMOOR OUT_DIR [SCENE...]     (no SCENE: every scene in SCENES)
#
# A scene is a function scene_NAME. It starts with the main window shown in the Keywords view and
# nothing in front of it, saves its pictures with `save WINDOW NAME` (OUT_DIR/NAME.png), and
# leaves the window as it found it. Positions are window pixels: the main window's come from its
# template (src/app/main_navigation.cpp, src/app/gui/main_dialog.cpp). To add one, write its
# function and put its name in SCENES.
set -euo pipefail

SCENES=(keywords auctions hot_items watch search_terms related)

program=${1:?usage: tools/screenshots.sh BIDMOOR OUT_DIR [SCENE...]}
out=${2:?usage: tools/screenshots.sh BIDMOOR OUT_DIR [SCENE...]}
shift 2
(($#)) && SCENES=("$@")
mkdir -p "$out"

# The first shown window whose title matches the pattern, waited for up to $2 seconds (20).
wait_window() {
  local pattern=$1 limit=${2:-20} id
  for _ in $(seq 1 $((limit * 5))); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  echo "screenshots: no window \"$pattern\" within $limit s" >&2
  return 1
}

# Answers a message box with its default button (Return) and waits until it has gone.
answer() {
  local id
  id=$(wait_window "$1" "${2:-20}")
  xdotool windowfocus "$id" key Return
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
}

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

# The colour of one pixel of a window, as hex digits.
pixel() {
  import -window "$1" png:- | convert - -crop "1x1+$2+$3" +repage -format '%[hex:u.p{0,0}]' info:
}

# How many colours a rectangle of a window holds: 1 while it is blank.
colours() {
  import -window "$1" png:- | convert - -crop "$2" +repage -format '%k' info:
}

save() {
  local file="$out/$2.png"
  xdotool mousemove 0 0 # no hover highlight; the pointer itself is not in the picture
  sleep 0.5
  import -window "$1" png:- | convert - -strip +dither -colors 255 \
    -define png:compression-level=9 "PNG8:$file"
  echo "Saved $file"
}

# The main window's view buttons.
view() {
  case $1 in
  keywords) click "$MAIN" 200 14 ;;
  auctions) click "$MAIN" 200 36 ;;
  esac
}

scene_keywords() {
  save "$MAIN" keywords
}

scene_auctions() {
  view auctions
  save "$MAIN" auctions
  view keywords
}

# A hot item query through its dialog: two categories, every bid count, date and price, the most
# bids first; then its word report.
scene_hot_items() {
  click "$MAIN" 200 80 # Hot Item Query
  answer 'This may take a while'
  local query
  query=$(wait_window 'new Hot Item Query')
  click "$query" 30 141  # Any Bid Range
  click "$query" 249 145 # Any Date Range
  click "$query" 463 148 # Any Price Range
  click "$query" 265 213 # Antiques
  xdotool keydown ctrl
  click "$query" 270 330 # and Collectibles
  xdotool keyup ctrl
  click "$query" 30 302  # sorted by Bids
  click "$query" 144 216 # descending
  click "$query" 484 385 # Start Query
  answer 'Search Complete' 120
  answer 'Searching'
  save "$MAIN" hot-items
  click "$MAIN" 545 565 # Report
  local report
  report=$(wait_window 'Query Report')
  sleep 1
  save "$report" query-report
  click "$MAIN" 545 565 # hides it again
  view keywords
}

# Items of the sample marketplace in several states (running, a starting bid, a bidders list,
# ended, no such item), shown once the watch's first update has read them.
scene_watch() {
  view auctions
  click "$MAIN" 496 565 # Watch Items
  local watch
  watch=$(wait_window 'Please add an item to monitor')
  for item in 1058 1046 1024 1013 1000; do
    xdotool windowfocus "$watch" type "$item"
    xdotool key Return
    sleep 0.2
  done
  # The first update comes a minute after the start; the top row's price is blank until then.
  for _ in $(seq 1 150); do
    [ "$(colours "$watch" 80x16+126+91)" -gt 1 ] && break
    sleep 1
  done
  sleep 1
  save "$watch" watch
  click "$MAIN" 496 565 # hides it again
  view keywords
}

# The popular search terms of a word, in the service's order.
scene_search_terms() {
  click "$MAIN" 423 564 # Search Terms, in the Keywords view
  local terms
  terms=$(wait_window 'Find The Popular Search Terms')
  xdotool windowfocus "$terms" type "ipod nano"
  xdotool key Return # the search button is the default one
  for _ in $(seq 1 100); do
    [ "$(colours "$terms" 500x20+40+88)" -gt 1 ] && break
    sleep 0.2
  done
  sleep 0.5
  save "$terms" search-terms
  click "$MAIN" 423 564 # hides it again
}

# A related keywords search of a sample keyword, then its word report.
scene_related() {
  click "$MAIN" 370 565 # Related Keywords, in the Keywords view
  local related
  related=$(wait_window 'Related Winning Keywords')
  click "$related" 425 73 # the keyword edit
  xdotool type lamp12
  click "$related" 587 73 # START
  answer '^Bidmoor$' 60 # "The query has successfully finished !"
  sleep 1
  save "$related" related-titles
  click "$related" 273 25 # Related Keywords Report
  sleep 0.5
  save "$related" related-keywords
  click "$related" 85 25 # back to Search Keyword
  click "$MAIN" 370 565 # hides it again
}

"$program" &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT
MAIN=$(wait_window 'Complete Powerseller Tool' 30)
answer 'Welcome to Bidmoor' 30
# The bar under the links turns red once the load is complete (the splash covers it until then).
for _ in $(seq 1 120); do
  [ "$(pixel "$MAIN" 300 127)" = FF0000 ] && break
  sleep 0.5
done
sleep 1
for scene in "${SCENES[@]}"; do
  "scene_$scene"
done
