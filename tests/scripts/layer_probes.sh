#!/usr/bin/env bash
# The layer check against a scratch copy of the project holding includes
# that break the rule, one file each: every one is rejected with its rule's
# message, and one from a floor above does not even compile.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mqlprobes-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
tar -C "$here" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$tmp" -xf -

probe() { # folder name lines...
  local folder=$1 name=$2
  shift 2
  printf '%s\n' "$@" >"$tmp/src/$folder/$name.cpp"
}
mkdir -p "$tmp/src/viewers/sub"
echo '#pragma once' >"$tmp/src/viewers/probe.h"
echo '#pragma once' >"$tmp/src/viewers/sub/probe.hpp"
probe fonts angle '#include <viewers/page_viewer.hpp>'
probe fonts dotdot '#include "../viewers/page_viewer.hpp"'
probe fonts dot_h '#include "viewers/probe.h"'
probe fonts subfolder '#include "../viewers/sub/probe.hpp"'
probe core higher '#include "mainscreen/command_loop.hpp"'
probe core term '#include "term/terminal.hpp"'
probe fonts panel '#include <panel.h>'
probe fonts cursesw '#include <cursesw.h>'
probe fonts sys_signal '#include <sys/signal.h>'
probe shell prctl '#include <sys/prctl.h>'
probe figure fcntl '#include <fcntl.h>'
probe viewers poll '#include <poll.h>'
probe console dirent '#include <dirent.h>'
probe fonts after_memory '#include <memory>' '#include <pthread.h>'
probe pc fstream '#include <fstream>'
probe pc thread '#include <thread>'
probe pc cstdio '#include <cstdio>'

cmake -S "$tmp" -B "$tmp/build" -G Ninja -DBUILD_TESTING=OFF >/dev/null
status=0
"$tmp/scripts/check_layers.sh" "$tmp/build" 2>"$tmp/report" || status=$?
fail=0
if ((status == 0)); then
  echo "the check passed a tree of probes" >&2
  fail=1
fi
below='which is not below'
curses='curses and terminfo belong to src/term alone'
procs='processes and signals belong to src/os and src/term alone'
pc='the emulated PC makes no system call'
expected=(
  "src/fonts/angle.cpp: includes viewers/page_viewer.hpp, $below fonts"
  "src/fonts/dotdot.cpp: includes viewers/page_viewer.hpp, $below fonts"
  "src/fonts/dot_h.cpp: includes viewers/probe.h, $below fonts"
  "src/fonts/subfolder.cpp: includes viewers/sub/probe.hpp, from a folder the layer list"
  "src/core/higher.cpp: includes mainscreen/command_loop.hpp, $below core"
  "src/core/term.cpp: includes term/terminal.hpp, $below core"
  "src/fonts/panel.cpp: includes <panel.h>: $curses"
  "src/fonts/cursesw.cpp: includes <cursesw.h>: $curses"
  "src/fonts/sys_signal.cpp: includes <sys/signal.h>: $procs"
  "src/shell/prctl.cpp: includes <sys/prctl.h>: $procs"
  "src/figure/fcntl.cpp: includes <fcntl.h>: $procs"
  "src/viewers/poll.cpp: includes <poll.h>: $procs"
  "src/console/dirent.cpp: includes <dirent.h>: $procs"
  "src/fonts/after_memory.cpp: includes <pthread.h>: $procs"
  "src/pc/fstream.cpp: includes <fstream>: $pc"
  "src/pc/thread.cpp: includes <thread>: $pc"
  "src/pc/cstdio.cpp: includes <cstdio>: $pc"
)
for line in "${expected[@]}"; do
  if ! grep -qF "$line" "$tmp/report"; then
    echo "not rejected as expected: $line" >&2
    fail=1
  fi
done
# Nothing of the project itself is reported.
if grep -v -e '^layer check failed' "$tmp/report" | grep -vqE '^src/[a-z]+/('"$(
  printf '%s|' angle dotdot dot_h subfolder higher term panel cursesw sys_signal prctl fcntl poll \
    dirent after_memory fstream thread cstdio | sed 's/|$//'
)"')\.cpp: '; then
  echo "reported beyond the probes:" >&2
  fail=1
fi
# A floor above is not there for the compiler either.
if ninja -C "$tmp/build" CMakeFiles/marqlab_core.dir/src/core/higher.cpp.o >"$tmp/build.log" 2>&1; then
  echo "core compiled an include of mainscreen" >&2
  fail=1
fi
if ((fail)); then
  cat "$tmp/report" >&2
  exit 1
fi
echo "layer probes: each rejected with its rule"
