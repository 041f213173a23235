#!/usr/bin/env bash
# Sets up, builds and runs the whole suite: once optimised, once under ASan + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTETHERLINE_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600

# The fuzz targets (clang, libFuzzer), each run for a short while on the real assets' seeds.
./tools/fuzz.sh build
for kind in scene prefab animator material physics prefs taps cmdline json; do
  ./tools/fuzz.sh "$kind" "${FUZZ_SECONDS:-20}" >/dev/null 2>&1 || { echo "fuzz $kind found a crash: see build-fuzz/crashes/$kind" >&2; exit 1; }
done
