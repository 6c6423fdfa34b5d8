#!/usr/bin/env bash
# Takes the test scene's picture (on the display screenshot_xvfb.sh gives) and checks its pixels.
# usage: screenshot.sh CREASE CHECKER SCRIPT OUTPUT.png [WxH]
set -uo pipefail
crease=$1 checker=$2 script=$3 output=$4 size=${5:-540x960}
rm -f "$output"
"$crease" --screenshot "$output" --scene ScreenshotTest --script "$script" --size "$size" || {
  echo "screenshot: crease --screenshot failed"; exit 1; }
"$checker" "$output"
