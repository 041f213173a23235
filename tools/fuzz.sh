#!/usr/bin/env bash
# Runs one libFuzzer target for a while: tools/fuzz.sh KIND SECONDS [RUNS]
#   KIND     scene, prefab, animator, material, physics, prefs, taps, cmdline or json
#   SECONDS  how long to fuzz (stops earlier after RUNS executions when given)
# tools/fuzz.sh build  only builds every target (clang with libFuzzer, ASan and UBSan) in build-fuzz.
# The seed corpus comes from the real assets; what a run adds is kept in build-fuzz/corpus/KIND.
# A crash leaves its input in build-fuzz/crashes/KIND: copy it into fuzz/regressions/KIND, where
# the ordinary tests replay it, and mend the code until it is refused with a message.
set -euo pipefail
cd "$(dirname "$0")/.."
kinds=(scene prefab animator material physics prefs taps cmdline json)
build=build-fuzz

configure_and_build() {
  local targets=()
  for k in "$@"; do targets+=("fuzz_$k"); done
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTETHERLINE_FUZZ=ON >/dev/null
  cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${targets[@]}" >/dev/null
}

# Seeds: the real files of each kind, and a few written here where the repository has none.
seed() {
  local kind=$1 dir=$2
  mkdir -p "$dir"
  case $kind in
    scene) cp assets/scenes/*.json tests/assets/scenes/*.json tests/engine/core/data/*.json "$dir"/ 2>/dev/null || true
           rm -f "$dir"/build.json ;;
    prefab) find assets/prefabs -name '*.json' -exec cp {} "$dir"/ \; ;;
    animator) find assets/animators -name '*.json' -exec cp {} "$dir"/ \; ;;
    material) find assets/Materials -name '*.json' -exec cp {} "$dir"/ \; ;;
    physics) cp assets/physics.json "$dir"/ ;;
    prefs) printf '{"CurrentLevel": 3}\n' >"$dir/level3"; printf '{}\n' >"$dir/empty" ;;
    taps) find docs -name '*taps*.txt' -exec cp {} "$dir"/ \; 2>/dev/null || true
          printf '1.0 270 480\n# a comment\n2.5 @StartButton\n' >"$dir/sample" ;;
    json) find assets -name '*.json' -size -8k -exec cp --backup=numbered {} "$dir"/ \;
          printf '["\\u00e9", 1e400, 18446744073709551616, -0, {"a": 1, "a": 2}]\n' >"$dir/edges" ;;
    cmdline) printf -- '--headless\n--level\n3\n--seconds\n2.5\n--autoplay\n--until-finished\n' >"$dir/play"
             printf -- '--size\n540x960\n--fps\n30\n--check-scenes\n' >"$dir/check" ;;
  esac
  cp fuzz/regressions/"$kind"/* "$dir"/ 2>/dev/null || true
}

if [ "${1:-}" = build ]; then
  configure_and_build "${kinds[@]}"
  exit 0
fi
[ $# -ge 2 ] || { echo "usage: tools/fuzz.sh KIND SECONDS [RUNS] | tools/fuzz.sh build" >&2; exit 2; }
kind=$1 seconds=$2 runs=${3:--1}
[[ " ${kinds[*]} " == *" $kind "* ]] || { echo "tools/fuzz.sh: unknown kind \"$kind\" (${kinds[*]})" >&2; exit 2; }
configure_and_build "$kind"
corpus="$build/corpus/$kind" crashes="$build/crashes/$kind"
seed "$kind" "$corpus"
mkdir -p "$crashes"
# Small inputs run thousands of times a second; the limits on size are tested elsewhere.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/fuzz_$kind" "$corpus" -max_total_time="$seconds" -runs="$runs" -max_len=8192 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1
