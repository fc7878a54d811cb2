#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs one of them
# on its committed seeds for SECONDS (default 600). New inputs it finds go to
# build-fuzz/corpus/TARGET, findings to build-fuzz/findings/TARGET.
#   scripts/fuzz.sh TARGET [SECONDS]      e.g. scripts/fuzz.sh terminal_input 60
#   scripts/fuzz.sh --list
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${MARQLAB_FUZZ_BUILD:-$here/build-fuzz}
if [ "${1:-}" = "--list" ]; then
  for f in "$here"/tests/fuzz/fuzz_*.cpp; do basename "$f" .cpp | sed 's/^fuzz_//'; done
  exit 0
fi
if [ $# -lt 1 ]; then
  echo "usage: scripts/fuzz.sh TARGET [SECONDS] (scripts/fuzz.sh --list names the targets)" >&2
  exit 2
fi
target=${1#fuzz_}
seconds=${2:-600}
if [ ! -f "$here/tests/fuzz/fuzz_$target.cpp" ]; then
  echo "no fuzz target \"$target\" (scripts/fuzz.sh --list names them)" >&2
  exit 2
fi
if [ "${MARQLAB_FUZZ_NO_BUILD:-}" != 1 ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DMARQLAB_FUZZ=ON >/dev/null
  cmake --build "$build" --target "fuzz_$target"
fi
corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/"
  -rss_limit_mb=2048 -timeout=10)
dict=$here/tests/fuzz/fuzz_$target.dict
[ -f "$dict" ] && args+=(-dict="$dict")
seeds=$here/tests/fuzz/corpus/$target
[ -d "$seeds" ] || seeds=
# The targets chdir into temporary directories of their own.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$build/fuzz_$target" "${args[@]}" "$corpus" $seeds
