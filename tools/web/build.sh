#!/usr/bin/env bash
# The browser build of the game (docs/web.md).
#   tools/web/build.sh          the shipped page in build-web/
#   tools/web/build.sh --test   the test build in build-web-test/, with the browser tests' hook
# First the assets the page packs are made natively (build/web-host: the typeface, the icons and
# pictures rasterised from SVG, the compiled levels), then the page with emscripten.
# CREASE_WEB_OPT and CREASE_WEB_LINK_OPT pick the optimisation of the compile and of the link
# (default -O2 and -Oz; docs/performance.md has why), CREASE_WEB_EXCEPTIONS how C++ exceptions
# are caught (default -fwasm-exceptions). CREASE_WEB_HOST names a native build folder
# that makes the assets instead of build/web-host (make test passes its own, already built).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/build-web"
test_build=OFF
case "${1:-}" in
  "") ;;
  --test) out="$root/build-web-test"; test_build=ON ;;
  *) echo "usage: tools/web/build.sh [--test]" >&2; exit 2 ;;
esac
host="${CREASE_WEB_HOST:-$root/build/web-host}"
jobs="${JOBS:-$(nproc)}"

for tool in emcc emcmake cmake; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "tools/web/build.sh: $tool is missing; tools/install-deps.sh installs it (Debian: emscripten, node-acorn)" >&2
    exit 1
  }
done
# Debian's emscripten runs its JavaScript optimiser with node, which needs acorn from here.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

echo "== native assets ($host)"
if [ ! -f "$host/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$host" -DCMAKE_BUILD_TYPE=Release -DCREASE_TESTS=OFF
fi
cmake --build "$host" -j "$jobs" --target crease_assets crease_levels

echo "== the page ($out)"
emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DCREASE_TESTS=OFF -DCREASE_BENCH=OFF \
  -DCREASE_FUZZ=OFF -DCREASE_WEB_TEST="$test_build" -DCREASE_WEB_OPT="${CREASE_WEB_OPT:--O2}" \
  -DCREASE_WEB_LINK_OPT="${CREASE_WEB_LINK_OPT:--Oz}" -DCREASE_WEB_EXCEPTIONS="${CREASE_WEB_EXCEPTIONS:--fwasm-exceptions}" >/dev/null
cmake --build "$out" -j "$jobs" --target crease_web

# The copies a web host serves to browsers that take them (tools/web/serve.py does): brotli at
# its densest, and gzip for the rest.
command -v brotli >/dev/null 2>&1 || {
  echo "tools/web/build.sh: brotli is missing; tools/install-deps.sh installs it (Debian: brotli)" >&2
  exit 1
}
echo "== built $out:"
printf '  %-11s %9s %9s %9s\n' file bytes gzip brotli
for f in index.html index.js index.wasm index.data; do
  gzip -9 -n -c "$out/$f" >"$out/$f.gz"
  brotli -f -q 11 -o "$out/$f.br" "$out/$f"
  # brotli gives its copy the file's time; the server sends a copy only if it is not older.
  touch "$out/$f.br"
  printf '  %-11s %9d %9d %9d\n' "$f" "$(stat -c %s "$out/$f")" "$(stat -c %s "$out/$f.gz")" "$(stat -c %s "$out/$f.br")"
done
