#!/usr/bin/env bash
# Checks a package built by scripts/package.sh as a packager would: its
# control fields, the files Debian expects in it, and lintian with the
# pedantic and informational tags; only the overrides it ships may stand.
set -euo pipefail
deb=$1
fail() {
  echo "check_package: $deb: $*" >&2
  exit 1
}

want_field() {
  local got
  got=$(dpkg-deb -f "$deb" "$1")
  [ "$got" = "$2" ] || fail "$1 is \"$got\", not \"$2\""
}
want_field Package marqlab
want_field Version 1.15
want_field Architecture "$(dpkg --print-architecture)"
want_field Section text
want_field Priority optional
want_field Maintainer "Brackenmoorly <brackenmoorly@marqueelab.org>"
want_field Homepage https://marqueelab.org/
[ "$(dpkg-deb -f "$deb" Description | head -n 1)" = \
  "full-screen text-mode front end for FIGlet" ] || fail "Description starts otherwise"

# FIGlet does the rendering, sensible-editor (the installed default) comes
# from sensible-utils, and the libraries from their own shlibs.
IFS=, read -r -a depends <<<"$(dpkg-deb -f "$deb" Depends | tr -d ' ')"
for need in 'figlet(>=2.2.5)' sensible-utils 'libc6(' 'libncursesw6(' 'libstdc++6('; do
  found=no
  for d in "${depends[@]}"; do
    [[ "$d" == "$need"* ]] && found=yes
  done
  [ "$found" = yes ] || fail "Depends lacks $need: $(dpkg-deb -f "$deb" Depends)"
done

files=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/bin/marqlab ./usr/bin/marqlab-keys ./usr/share/man/man1/marqlab.1.gz \
  ./usr/share/man/man1/marqlab-keys.1.gz ./usr/share/doc/marqlab/copyright \
  ./usr/share/doc/marqlab/changelog.gz ./usr/share/doc/marqlab/MARQLAB.TXT \
  ./usr/share/marqlab/MARQLAB.INI ./usr/share/lintian/overrides/marqlab; do
  grep -qxF "$path" <<<"$files" || fail "$path is missing"
done
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/marqlab/copyright)
for line in "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  "Copyright: 2026 The Marqueelab developers" "License: Expat"; do
  grep -qxF "$line" <<<"$copyright" || fail "the copyright file lacks \"$line\""
done

# lintian leaves a scratch database behind in TMPDIR: give it its own.
lintmp=$(mktemp -d)
trap 'rm -rf "$lintmp"' EXIT
TMPDIR=$lintmp lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb"
