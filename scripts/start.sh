#!/usr/bin/env bash
# Sets up, builds and starts Marqueelab in its ready-to-run directory. Only
# what it starts is built (the program and that directory), not the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
MARQLAB_TARGET=rundir "$here/scripts/build.sh"
cd "$here/build/run"
exec ./marqlab "$@"
