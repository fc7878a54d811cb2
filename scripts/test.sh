#!/usr/bin/env bash
# Sets up, builds and runs every test; a build directory and CMake options
# may be given.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "${1:-$here/build}" "${@:2}"
cd "${1:-$here/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 300
