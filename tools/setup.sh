#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tetherline needs.
# Silent when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libbullet-dev libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libglm-dev nlohmann-json3-dev libstb-dev libcli11-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
  clang libclang-rt-dev
  file  # cpack's .deb reads the program's libraries with it
)
# tools/clip.sh turns --frames into an MP4 and a GIF; only those who make clips need ffmpeg.
[ "${1:-}" = "--clips" ] && packages+=(ffmpeg)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

install=(apt-get install -y -qq --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  "${install[@]}" >/dev/null
elif command -v sudo >/dev/null 2>&1; then
  sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null
  sudo env DEBIAN_FRONTEND=noninteractive "${install[@]}" >/dev/null
else
  echo "Tetherline needs these Debian packages. As root, run:" >&2
  echo "  apt-get update && ${install[*]}" >&2
  exit 1
fi
