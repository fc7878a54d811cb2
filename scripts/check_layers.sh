#!/usr/bin/env bash
# The layer rule: each folder of src/ includes only itself and the folders
# listed for it (all below it), only src/term knows curses and terminfo, and
# only src/os and src/term know processes, signals and the terminal driver,
# and src/pc (the emulated PC) includes no system header at all.
# Prints every violation with the rule it breaks; fails when there is one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here/src"

declare -A may=(
  [pc]=""
  [os]="pc"
  [term]="os pc"
  [core]="os pc"
  [console]="core os pc"
  [shell]="core os pc"
  [paint]="pc"
  [viewers]="console shell paint core os pc"
  [fonts]="console shell paint core os pc"
  [figure]="viewers fonts console shell paint core os pc"
  [mainscreen]="figure fonts viewers console shell paint core os pc"
  [startup]="mainscreen figure fonts viewers console shell paint core os pc"
)
curses='curses\.h|ncurses\.h|ncursesw/|term\.h|termcap\.h|terminfo'
system='unistd\.h|spawn\.h|sys/wait\.h|signal\.h|csignal|sys/resource\.h|sys/syscall\.h|pthread\.h|termios\.h|sys/ioctl\.h'

bad=0
report() {
  echo "src/$1: $2" >&2
  bad=1
}

for dir in */; do
  dir=${dir%/}
  if [[ ! -v may[$dir] ]]; then
    report "$dir" "folder has no place in the layer list of scripts/check_layers.sh"
    continue
  fi
  allowed=" $dir ${may[$dir]} "
  for file in "$dir"/*.[ch]pp; do
    [[ -e $file ]] || continue
    while IFS=: read -r line text; do
      if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z_]+)/ ]]; then
        target=${BASH_REMATCH[1]}
        if [[ $allowed != *" $target "* ]]; then
          report "$file:$line" "includes $target/, which is not below $dir (may include:${may[$dir]:- nothing else})"
        fi
      elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^>]+)\> ]]; then
        header=${BASH_REMATCH[1]}
        if [[ $header =~ ^($curses) && $dir != term ]]; then
          report "$file:$line" "includes <$header>: curses and terminfo belong to src/term alone"
        elif [[ $header =~ ^($system)$ && $dir != os && $dir != term ]]; then
          report "$file:$line" "includes <$header>: processes and signals belong to src/os and src/term alone"
        elif [[ $header == *.h && $dir == pc ]]; then
          report "$file:$line" "includes <$header>: the emulated PC makes no system call (C++ headers only)"
        fi
      fi
    done < <(grep -n '#[[:space:]]*include' "$file" || true)
  done
done
# The programs sit on top and may include every folder; curses stays in term.
for file in *.cpp; do
  if grep -nE "#[[:space:]]*include[[:space:]]*<($curses)" "$file" >/dev/null; then
    report "$file" "includes curses or terminfo: they belong to src/term alone"
  fi
done
if ((bad)); then
  echo "layer check failed: pc <- os <- term at the bottom, includes only downward" >&2
  exit 1
fi
echo "layer check: every include points downward"
