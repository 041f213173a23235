#!/usr/bin/env bash
# Builds Tetherline for the browser into build-web/ (or the folder given): index.html, index.js,
# index.wasm, index.data (the assets and the interface font), the web app manifest and its icon.
# Serve that folder with any static file server and open it, on a phone or a desktop browser.
# Everything comes from Debian: emscripten, Bullet's own source package of the version the
# native build links, the headers of glm, nlohmann-json and stb; the npm modules the build and
# its test need (package.json) are installed in the build folder.
#   tools/web.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build-web}" && cd "${1:-$root/build-web}" && pwd)
"$root/tools/setup.sh"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then env DEBIAN_FRONTEND=noninteractive "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo env DEBIAN_FRONTEND=noninteractive "$@"
  else echo "tools/web.sh needs root for: $*" >&2; exit 1
  fi
}

packages=(emscripten dpkg-dev chromium)
# Node.js from elsewhere brings its own npm, which Debian's npm package would conflict with.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done

# Bullet's source comes from the same archive as its binary package: add the archive's source
# entries when there are none.
if ! apt-cache showsrc bullet >/dev/null 2>&1 || [ -z "$(apt-cache showsrc bullet 2>/dev/null)" ]; then
  list=/etc/apt/sources.list.d/tetherline-src
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$list.sources" >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee "$list.list" >/dev/null
  fi
  missing+=(--update)
fi
if [ ${#missing[@]} -gt 0 ]; then
  as_root apt-get update -qq >/dev/null
  pkgs=()
  for p in "${missing[@]}"; do [ "$p" = --update ] || pkgs+=("$p"); done
  [ ${#pkgs[@]} -eq 0 ] || as_root apt-get install -y -qq --no-install-recommends "${pkgs[@]}" >/dev/null
fi

version=$(dpkg-query -W -f='${Version}' libbullet-dev)
upstream=${version%-*}
deps="$out/deps"
bullet="$deps/bullet-$upstream"
if [ ! -f "$bullet/src/btBulletDynamicsAll.cpp" ]; then
  rm -rf "$deps" && mkdir -p "$deps"
  (cd "$deps" && apt-get source -qq "bullet=$version" >/dev/null 2>&1) || {
    echo "tools/web.sh: cannot fetch Bullet's source package bullet=$version" >&2; exit 1; }
fi

# Debian's headers, seen by the cross compiler without the rest of /usr/include.
mkdir -p "$out/include"
for h in glm nlohmann stb; do ln -sfn "/usr/include/$h" "$out/include/$h"; done

cp "$root/tools/web/package.json" "$out/package.json"
(cd "$out" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
export NODE_PATH="$out/node_modules"

emcmake cmake -S "$root/tools/web" -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DBULLET_SRC="$bullet/src" -DWEB_INCLUDE="$out/include" >/dev/null
cmake --build "$out" -j"$(nproc)"
echo "tools/web.sh: the page is in $out (index.html); serve that folder and open it"
