#!/usr/bin/env bash
# The browser tests: the test build of the game in headless Chromium, driven by playwright-core.
#   web/tests/run.sh             build the test build if it is stale, serve it, run the tests
#   web/tests/run.sh --measure   the shipped build's sizes and start-up times instead
#                                (CREASE_WEB_BASE_BUILD=DIR measures another build in the same run)
# Exits 77 (skipped) on a machine without emscripten, Chromium or Node.js.
# CREASE_WEB_TEST_BUILD / CREASE_WEB_SHIP_BUILD point at other build folders (no build step then).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
mode=test
case "${1:-}" in
  "") ;;
  --measure) mode=measure ;;
  *) echo "usage: web/tests/run.sh [--measure]" >&2; exit 2 ;;
esac

skip() { echo "web tests skipped: $*" >&2; exit 77; }

command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 ||
  skip "Node.js and npm are not installed (Debian: apt-get install nodejs npm)"
chromium="${CREASE_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
[ -n "$chromium" ] && [ -x "$chromium" ] ||
  skip "no chromium on PATH (Debian: apt-get install chromium, or set CREASE_CHROMIUM)"

test_build="${CREASE_WEB_TEST_BUILD:-$root/build-web-test}"
ship_build="${CREASE_WEB_SHIP_BUILD:-$root/build-web}"
page="${CREASE_WEB_PAGE:-index.html}"

# A build is stale when any source it is made from is newer than the stamp of its last build
# through here (the build leaves unchanged outputs as they were, so they tell nothing).
stamp=".web-tests-built"
stale() {
  [ -f "$1/$page" ] && [ -f "$1/$stamp" ] || return 0
  local newer
  newer="$(cd "$root" && find src assets web tools/web cmake CMakeLists.txt -type f \
    -not -path 'web/tests/*' -newer "$1/$stamp" -print -quit 2>/dev/null || true)"
  [ -n "$newer" ]
}

build() {
  local flag="$1" dir="$2" what="$3"
  command -v emcc >/dev/null 2>&1 ||
    skip "emscripten is not installed (Debian: apt-get install emscripten node-acorn)"
  [ -x "$root/tools/web/build.sh" ] || skip "tools/web/build.sh, the browser build, is not there"
  echo "== building the $what build ($dir)"
  local started
  started="$(mktemp)"
  (cd "$root" && tools/web/build.sh $flag) || { rm -f "$started"; exit 1; }
  [ -f "$dir/$page" ] || { echo "the $what build wrote no $dir/$page" >&2; exit 1; }
  # Sources changed while it built count as newer next time.
  mv "$started" "$dir/$stamp"
}

if [ -z "${CREASE_WEB_TEST_BUILD:-}" ] && [ "$mode" = test ] && stale "$test_build"; then
  build --test "$test_build" test
fi
if [ -z "${CREASE_WEB_SHIP_BUILD:-}" ] && [ "$mode" = measure ] && stale "$ship_build"; then
  build "" "$ship_build" shipped
fi
if [ "$mode" = test ] && [ -f "$ship_build/$page" ] && stale "$ship_build"; then
  echo "note: the shipped build $ship_build may be older than the sources; its test checks it as it is"
fi

echo "== installing playwright-core (npm)"
if [ -f "$here/package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
else
  (cd "$here" && npm install --no-audit --no-fund --loglevel=error)
fi

work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mounts=("/test=$test_build" "/blank=$here/fixtures/blank")
[ -d "$ship_build" ] && mounts+=("/ship=$ship_build")
# --measure: another shipped build to measure beside it in the same run (an older one, say).
[ -n "${CREASE_WEB_BASE_BUILD:-}" ] && [ -f "$CREASE_WEB_BASE_BUILD/$page" ] && mounts+=("/base=$CREASE_WEB_BASE_BUILD")
node "$here/serve.mjs" "$work/port" "${mounts[@]}" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "the static server did not start" >&2; exit 1; }

export CREASE_CHROMIUM="$chromium"
export CREASE_WEB_URL="http://127.0.0.1:$(cat "$work/port")/"
export CREASE_WEB_TEST_PAGE="test/$page"
export CREASE_WEB_SHIP_PAGE="ship/$page"
export CREASE_WEB_SHIP_DIR="$ship_build"
export CREASE_WEB_SHIP_BUILT=$([ -f "$ship_build/$page" ] && echo 1 || echo 0)
export CREASE_WEB_TEST_BUILT=$([ -f "$test_build/$page" ] && echo 1 || echo 0)
export CREASE_WEB_BASE_BUILT=$([ -n "${CREASE_WEB_BASE_BUILD:-}" ] && [ -f "$CREASE_WEB_BASE_BUILD/$page" ] && echo 1 || echo 0)
export CREASE_WEB_ARTIFACTS="$test_build/artifacts"
echo "== serving on $CREASE_WEB_URL with $chromium"

if [ "$mode" = measure ]; then
  [ -f "$ship_build/$page" ] || { echo "no shipped build in $ship_build" >&2; exit 1; }
  node "$here/measure.mjs" "$ship_build"
  exit $?
fi

rm -rf "$CREASE_WEB_ARTIFACTS"
status=0
node --test --test-reporter=spec --test-concurrency=1 "$here"/*.test.mjs || status=$?
echo "screenshots and console logs: $CREASE_WEB_ARTIFACTS/"
ls "$CREASE_WEB_ARTIFACTS" 2>/dev/null | sed "s|^|  $CREASE_WEB_ARTIFACTS/|"
exit $status
