#!/usr/bin/env bash
# The layer rule, over what each translation unit really opens: the compiler
# preprocesses every file of src/ as the build compiles it (its command from
# compile_commands.json, with -H), and every header a file of src/ opens
# itself is checked by the folder of that file:
# - a header of the project from a folder not in its list below (a floor
#   above or beside, a subfolder, anything outside src/) or one that does
#   not resolve;
# - curses and terminfo headers outside src/term;
# - process, signal and terminal-driver headers outside src/os and src/term;
# - in src/pc (the emulated PC), any C header, and <fstream>, <filesystem>,
#   <thread> and <cstdio>.
# The headers of the system are also checked as each file of src/ spells
# them, since one already opened through another is not opened again.
# Usage: scripts/check_layers.sh [BUILD_DIR] (default build/; configured into
# a scratch directory when it holds no compile_commands.json). Prints every
# violation with the rule it breaks; fails when there is one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
src=$here/src
build=${1:-$here/build}
scratch=""
trap '[[ -z $scratch ]] || rm -rf "$scratch"' EXIT
if [[ ! -f $build/compile_commands.json ]]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/mqllayers-XXXXXX")
  cmake -S "$here" -B "$scratch" -G Ninja -DBUILD_TESTING=OFF >/dev/null
  build=$scratch
fi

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
curses='(^|/)(n?curses[a-z]*\.h|ncursesw?/.*|term\.h|termcap\.h|terminfo.*|panel\.h|menu\.h|form\.h|eti\.h|unctrl\.h|cursslk\.h|etip\.h)$'
system='(^|/)(unistd\.h|spawn\.h|sys/wait\.h|signal\.h|csignal|sys/signal\.h|sys/prctl\.h|sys/resource\.h|sys/syscall\.h|pthread\.h|termios\.h|sys/ioctl\.h|fcntl\.h|poll\.h|sys/poll\.h|dirent\.h)$'
pcRefused='^(fstream|filesystem|thread|cstdio)$'

declare -A reported=()
bad=0
report() {
  local line="src/$1: $2"
  [[ -v reported[$line] ]] && return
  reported[$line]=1
  echo "$line" >&2
  bad=1
}

# The folder of a file of src/ ("" for the programs at its top).
folderOf() {
  local rel=${1#"$src"/}
  [[ $rel == */* ]] && echo "${rel%/*}" || echo ""
}

# The rules for a header `name` (as written, or as found under its root)
# opened by the file `from` (relative to src/). `real` is the file found, if any.
checkHeader() {
  local from=$1 name=$2 real=$3 dir
  dir=$(folderOf "$src/$from")
  local project="" target=""
  if [[ $real == "$src"/* ]]; then
    project=${real#"$src"/}
    [[ $project == */* ]] && target=${project%/*}
  elif [[ $real == "$here"/* ]]; then
    project=${real#"$here"/}
    target=$project # no folder of src/
  elif [[ -z $real && $name =~ ^([a-z_]+)/ && -d $src/${BASH_REMATCH[1]} ]]; then
    project=$name
    target=${name%/*}
  fi
  if [[ -n $project ]]; then
    [[ -z $dir ]] && return # the programs may include every folder
    if [[ -z $target || ! -v may[$target] ]]; then
      report "$from" "includes $project, from a folder the layer list of scripts/check_layers.sh does not hold"
    elif [[ " $dir ${may[$dir]} " != *" $target "* ]]; then
      report "$from" "includes $project, which is not below $dir (may include: ${may[$dir]:-nothing else})"
    fi
    return
  fi
  if [[ -z $real ]]; then
    report "$from" "includes $name, which cannot be found"
  elif [[ $name =~ $curses && $dir != term ]]; then
    report "$from" "includes <$name>: curses and terminfo belong to src/term alone"
  elif [[ $name =~ $system && $dir != os && $dir != term && -n $dir ]]; then
    report "$from" "includes <$name>: processes and signals belong to src/os and src/term alone"
  elif [[ $dir == pc && ($name == *.h || $name =~ $pcRefused) ]]; then
    report "$from" "includes <$name>: the emulated PC makes no system call (C++ headers only)"
  fi
}

# The system's include directories, longest first: a header's name is its
# path under one of them.
roots=()
systemRoots() {
  local compiler=$1
  mapfile -t roots < <(echo | "$compiler" -xc++ -E -v - 2>&1 |
    sed -n '/<\.\.\.> search starts here:/,/End of search list/p' | sed -n 's/^ \(\/.*\)$/\1/p' |
    awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2-)
}
nameUnderRoots() {
  local path=$1 root
  for root in "${roots[@]}"; do
    if [[ $path == "$root"/* ]]; then
      echo "${path#"$root"/}"
      return
    fi
  done
  echo "${path##*/}"
}

# Each translation unit of src/, as compile_commands.json gives it,
# preprocessed only (the include tree on standard error), side by side.
trees=$(mktemp -d "${TMPDIR:-/tmp}/mqltrees-XXXXXX")
trap '[[ -z $scratch ]] || rm -rf "$scratch"; rm -rf "$trees"' EXIT
units=0
while IFS=$'\t' read -r dir cmd file; do
  [[ $file == "$src"/* ]] || continue
  units=$((units + 1))
  cmd=${cmd//\\\"/\"}
  cmd=${cmd//\\\\/\\}
  ((${#roots[@]})) || systemRoots "${cmd%% *}"
  cmd=$(sed -E 's/ -o [^ ]+/ /; s/ -c / /' <<<"$cmd")
  printf '%s\t%s\t%s\t%s\n' "$dir" "$cmd -E -H -o /dev/null" "$file" "$trees/$units" >>"$trees/list"
done < <(awk '
  /"directory":/ { d = $0; sub(/^[^:]*: "/, "", d); sub(/",?$/, "", d) }
  /"command":/ { c = $0; sub(/^[^:]*: "/, "", c); sub(/",?$/, "", c) }
  /"file":/ { f = $0; sub(/^[^:]*: "/, "", f); sub(/",?$/, "", f); print d "\t" c "\t" f }
' "$build/compile_commands.json")
if ((units > 0)); then
  tr '\n' '\0' <"$trees/list" | xargs -0 -n1 -P 8 bash -c \
    'IFS=$'"'"'\t'"'"' read -r dir cmd file tree <<<"$1"; cd "$dir" && eval "$cmd" >"$tree" 2>&1 || true' _
fi
while IFS=$'\t' read -r dir cmd file tree; do
  # Pairs of "including file<TAB>header" for the files of src/, and the
  # headers that were not found.
  while IFS=$'\t' read -r kind from name; do
    [[ $from == /* ]] || from=$dir/$from
    from=$(realpath -m "$from")
    [[ $from == "$src"/* ]] || continue
    if [[ $kind == missing ]]; then
      checkHeader "${from#"$src"/}" "$name" ""
    else
      [[ $name == /* ]] || name=$dir/$name
      checkHeader "${from#"$src"/}" "$(nameUnderRoots "$name")" "$(realpath -m "$name")"
    fi
  done < <(awk -v tu="$file" -v src="$src" -v layers="$build/layers/" '
    BEGIN { stack[0] = tu }
    /^\.+ / {
      depth = index($0, " ") - 1
      path = substr($0, depth + 2)
      stack[depth] = path
      parent = stack[depth - 1]
      # Only what files of the project open themselves.
      if (index(parent, src "/") == 1 || index(parent, layers) == 1 || parent !~ /^\//)
        print "opened\t" parent "\t" path
      next
    }
    /fatal error: .*: No such file or directory/ {
      split($0, parts, ":")
      n = $0; sub(/^.*fatal error: /, "", n); sub(/: No such file or directory.*$/, "", n)
      print "missing\t" parts[1] "\t" n
    }' "$tree")
done < <([[ -f $trees/list ]] && cat "$trees/list")
if ((units == 0)); then
  echo "layer check: no file of src/ in $build/compile_commands.json" >&2
  exit 1
fi

# The headers of the system as each file spells them.
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  while IFS=: read -r line text; do
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^>]+)\> ]] || continue
    header=${BASH_REMATCH[1]}
    [[ -f $src/$header ]] && continue # a project header, checked above where it resolved
    checkHeader "$rel" "$header" "/${header}"
  done < <(grep -n '#[[:space:]]*include' "$file" || true)
done < <(find "$src" -name '*.[ch]pp' -print0)

# A folder the list does not know.
for d in "$src"/*/; do
  d=${d%/}
  d=${d##*/}
  [[ -v may[$d] ]] || report "$d" "folder has no place in the layer list of scripts/check_layers.sh"
done
if ((bad)); then
  echo "layer check failed: pc <- os <- term at the bottom, includes only downward" >&2
  exit 1
fi
echo "layer check: every include points downward ($units files)"
