#!/usr/bin/env bash
# Takes a picture of the game itself, from the launch scene, after the script pieces given (from
# gameplay-screenshot/, run one after the other as one script), on the display screenshot_xvfb.sh
# gives, and checks its pixels as the shot NAME. A fresh data folder each time; 540 x 960 unless
# --size says otherwise.
# usage: gameplay-screenshot.sh CREASE CHECKER NAME OUTPUT.png DATA_DIR [--size WxH] [PIECE...]
set -uo pipefail
crease=$1 checker=$2 name=$3 output=$4 data=$5
shift 5
size=540x960
if [ "${1:-}" = --size ]; then
  size=$2
  shift 2
fi
here=$(cd "$(dirname "$0")" && pwd)/gameplay-screenshot
rm -rf "$data" "$output"
mkdir -p "$data"
script="$data/$name.script"
: >"$script"
for piece in "$@"; do
  cat "$here/$piece.script" >>"$script" || exit 1
done
"$crease" --screenshot "$output" --script "$script" --size "$size" --data-dir "$data" || {
  echo "gameplay-screenshot: crease --screenshot failed"; exit 1; }
"$checker" --game "$name" "$output"
