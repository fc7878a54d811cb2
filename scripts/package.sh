#!/usr/bin/env bash
# Builds the Debian package from a clean build in build-pkg/ (or the
# directory given) and prints the path of the .deb. It is compiled and linked
# as Debian builds its packages: dpkg-buildflags with every hardening feature
# (fortify, stack protector, relro, bindnow, PIE), and no build type of
# CMake's own, whose -O3 would override the -O2 given.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$here/build-pkg"}
rm -rf "$dir"
cd "$here" # dpkg-buildflags maps the current directory out of the debug paths
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir"
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/package/marqlab_*.deb
