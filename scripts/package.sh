#!/usr/bin/env bash
# Builds the Debian package from a clean Release build in build-pkg/ (or the
# directory given) and prints the path of the .deb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$here/build-pkg"}
rm -rf "$dir"
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir"
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/package/marqlab_*.deb
