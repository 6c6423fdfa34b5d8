#!/usr/bin/env bash
# Runs a command on a virtual display of its own and passes its exit code on. Exit 77 (skipped)
# only when Xvfb cannot be started at all.
# usage: screenshot_xvfb.sh COMMAND [ARGUMENTS...]
set -uo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "xvfb: Xvfb is not installed (Debian's xvfb); skipped"
  exit 77
fi
# Xvfb picks a free display number itself and writes it to the descriptor we give it.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x1024x24 -nolisten tcp 3>"$display_file" >"$display_file.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$display_file" "$display_file.log"' EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "xvfb: Xvfb did not start; skipped"
  cat "$display_file.log"
  exit 77
fi
export DISPLAY=":$(head -n1 "$display_file")"
# The GL driver keeps allocations until the process ends, which the leak checker would report.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
"$@"
