#!/usr/bin/env bash
# Sets up, builds and starts Marqueelab in its ready-to-run directory.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
cd "$here/build/run"
exec ./marqlab "$@"
