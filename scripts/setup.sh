#!/usr/bin/env bash
# Installs what Marqueelab needs to build, test and run, from Debian's
# packages. Safe to run twice: installs only what is missing. The compilers
# and interpreters after locales build and run the literals Alt+L writes.
set -euo pipefail
packages=(g++ cmake ninja-build libncurses-dev googletest libgtest-dev figlet tmux clang-format
  clang libclang-rt-14-dev dpkg-dev groff-base lintian zlib1g-dev toilet-fonts strace locales
  libxml2-utils shellcheck python3 util-linux bsdutils debianutils
  make nodejs lua5.4 rustc golang-go)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi
