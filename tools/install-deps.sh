#!/usr/bin/env bash
# Installs the Debian packages Crease builds, tests and plays with, only those that are missing.
# As root it uses apt-get directly, otherwise sudo without a password prompt.
set -euo pipefail

packages=(
  cmake g++ make pkg-config python3 python3-numpy
  libglm-dev nlohmann-json3-dev libsqlite3-dev libstb-dev libtweeny-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpolyclipping-dev libboost-dev
  clang
  libglfw3-dev libgles-dev libegl-dev libopenal-dev librsvg2-dev librsvg2-bin fonts-quicksand
  vorbis-tools pngquant fonttools brotli
  xvfb xauth libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  time
  emscripten node-acorn
  chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "crease: installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run=(sudo -n)
else
  echo "crease: these Debian packages are missing: ${missing[*]}" >&2
  echo "crease: run 'sudo apt-get install -y ${missing[*]}' (or run make as root) and try again." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -q
"${run[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
