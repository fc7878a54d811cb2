#!/usr/bin/env bash
# Configures and builds into build/ (or the directory given); with
# MARQLAB_TARGET set, only that target and what it needs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$here/build"}
shift || true
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" ${MARQLAB_TARGET:+--target "$MARQLAB_TARGET"}
