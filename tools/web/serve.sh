#!/usr/bin/env bash
# Serves the shipped page (build-web/, made by tools/web/build.sh) on 127.0.0.1:$PORT (8080 by
# default) until interrupted, each file as the brotli or gzip copy the build made of it when the
# browser takes that encoding (tools/web/serve.py).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dir="${CREASE_WEB_DIR:-$root/build-web}"
port="${PORT:-8080}"
[ -f "$dir/index.html" ] || { echo "tools/web/serve.sh: no page in $dir; run tools/web/build.sh (make web) first" >&2; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "tools/web/serve.sh: python3 is missing" >&2; exit 1; }
echo "Crease: http://127.0.0.1:$port/"
exec python3 "$root/tools/web/serve.py" "$dir" "$port"
