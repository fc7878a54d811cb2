#!/usr/bin/env bash
# CI's fuzz smoke: builds every libFuzzer target with clang (build-fuzz/)
# and runs each for SECONDS (default 30) under AddressSanitizer and
# UndefinedBehaviorSanitizer. Fails on any finding; the input that found it is
# left in build-fuzz/findings/TARGET.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${MARQLAB_FUZZ_BUILD:-$here/build-fuzz}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DMARQLAB_FUZZ=ON >/dev/null
cmake --build "$build" --target marqlab_fuzz_targets
failed=()
for target in $("$here/scripts/fuzz.sh" --list); do
  log=$build/fuzz_$target.log
  if MARQLAB_FUZZ_BUILD=$build MARQLAB_FUZZ_NO_BUILD=1 \
    "$here/scripts/fuzz.sh" "$target" "$seconds" >"$log" 2>&1; then
    echo "fuzz $target: $(grep -m1 '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz $target: FINDING (see $log)"
    grep -E 'ERROR|check failed|SUMMARY' "$log" | head -5 || true
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz smoke failed: ${failed[*]}" >&2
  exit 1
fi
