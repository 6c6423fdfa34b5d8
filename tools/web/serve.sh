#!/usr/bin/env bash
# Serves the shipped page (build-web/, made by tools/web/build.sh) on 127.0.0.1:$PORT (8080 by
# default) until interrupted, each file as the brotli or gzip copy the build made of it when the
# browser takes that encoding (tools/web/serve.py). HOST=0.0.0.0 serves it to the local network
# too, so a phone on the same network can play it; only this machine can reach it otherwise.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dir="${CREASE_WEB_DIR:-$root/build-web}"
port="${PORT:-8080}"
host="${HOST:-127.0.0.1}"
[ -f "$dir/index.html" ] || { echo "tools/web/serve.sh: no page in $dir; run tools/web/build.sh (make web) first" >&2; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "tools/web/serve.sh: python3 is missing" >&2; exit 1; }
if [ "$host" = 127.0.0.1 ] || [ "$host" = localhost ]; then
  echo "Crease: http://127.0.0.1:$port/"
  echo "  (only this machine can reach it; for a phone on the same network: make serve HOST=0.0.0.0)"
else
  echo "Crease: serving on $host:$port; from a phone on the same network open one of:"
  for address in $(hostname -I 2>/dev/null || true); do
    case "$address" in *:*) continue ;; esac
    echo "  http://$address:$port/"
  done
fi
exec python3 "$root/tools/web/serve.py" "$dir" "$port" "$host"
