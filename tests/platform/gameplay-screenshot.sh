#!/usr/bin/env bash
# Takes a picture of the game itself, from the launch scene, after the script pieces given (from
# gameplay-screenshot/, run one after the other as one script), on the display screenshot_xvfb.sh
# gives, and checks its pixels as the shot NAME. A fresh data folder each time; 540 x 960 unless
# --size says otherwise; --saved-level N starts the game at the level counter N (0 for level 1), as a
# player who has come that far; --made-here FILE starts it with the level codes in FILE (one a
# line, "#" lines skipped) kept in the album.
# usage: gameplay-screenshot.sh CREASE CHECKER NAME OUTPUT.png DATA_DIR [--size WxH] [--saved-level N]
#        [--made-here FILE] [PIECE...]
set -uo pipefail
crease=$1 checker=$2 name=$3 output=$4 data=$5
shift 5
size=540x960
level=
if [ "${1:-}" = --size ]; then
  size=$2
  shift 2
fi
if [ "${1:-}" = --saved-level ]; then
  level=$2
  shift 2
fi
made=
if [ "${1:-}" = --made-here ]; then
  made=$2
  shift 2
fi
here=$(cd "$(dirname "$0")" && pwd)/gameplay-screenshot
rm -rf "$data" "$output"
mkdir -p "$data"
if [ -n "$level$made" ]; then
  # The saved progress as the desktop store keeps it (its table, one row a key).
  python3 - "$data/prefs.db" "$level" "$made" <<'PY' || exit 1
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID")
if sys.argv[2]:
    db.execute("INSERT INTO prefs VALUES ('current_level', ?)", (int(sys.argv[2]),))
if sys.argv[3]:
    codes = [l.strip() for l in open(sys.argv[3]) if l.strip() and not l.startswith("#")]
    db.execute("INSERT INTO prefs VALUES ('made_here_levels', ?)", ("".join(c + "|" for c in codes),))
db.commit()
PY
fi
script="$data/$name.script"
: >"$script"
for piece in "$@"; do
  cat "$here/$piece.script" >>"$script" || exit 1
done
"$crease" --screenshot "$output" --script "$script" --size "$size" --data-dir "$data" || {
  echo "gameplay-screenshot: crease --screenshot failed"; exit 1; }
"$checker" --game "$name" "$output"
