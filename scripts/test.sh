#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "${1:-$here/build}"
cd "${1:-$here/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 300
