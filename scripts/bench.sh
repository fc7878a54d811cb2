#!/usr/bin/env bash
# Benchmark, not a test: how fast Marqueelab does its work, as ratios against
# FIGlet run directly, measured side by side in the same run. It drives the
# real binary (build/run/marqlab) on a tmux pseudo-terminal, in font
# directories it makes from the installed fonts.
#
#   scripts/bench.sh            # RUNS=5 by default
#   RUNS=9 scripts/bench.sh     # more runs per figure
#   ONLY="bench_altg bench_writes" scripts/bench.sh   # only those figures
#   MARQLAB_BINARY=old/marqlab scripts/bench.sh        # another build
#
# Each line gives min / median / max over the runs; a ratio is taken run by
# run (Marqueelab's time over the reference's in the same round). Every
# figure is checked: FIGURE.TXT against FIGlet's own output, PREV.TXT against
# the references' files, byte for byte. The machine's load is printed before
# and after: figures taken under load are not comparable.
#
# Each figure is a function (bench_...) run from the list at the end; a new
# figure is a new function and a new entry there.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
binary=${MARQLAB_BINARY:-$here/build/run/marqlab}
fonts_src=${FIGLET_FONTS:-/usr/share/figlet}
runs=${RUNS:-5}
cores=$(nproc)
[ -x "$binary" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is missing: scripts/setup.sh" >&2; exit 1; }
command -v figlet >/dev/null || { echo "figlet is missing: scripts/setup.sh" >&2; exit 1; }
have_strace=yes
command -v strace >/dev/null || have_strace=no

work=$(mktemp -d "${TMPDIR:-/tmp}/mqlbench-XXXXXX")
# The server's socket lives in the work directory, so it goes with it (tmux
# leaves a socket behind on kill-server).
socket="$work/tmux.sock"
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

now_us() { echo "${EPOCHREALTIME/./}"; }

# --- Font directories: copies of the installed fonts under distinct names ---

installed=()
for f in "$fonts_src"/*.flf; do installed+=("$f"); done
make_fonts() { # dir count
  local dir=$1 count=$2 i
  mkdir -p "$dir"
  if [ "$count" -le "${#installed[@]}" ]; then
    for ((i = 0; i < count; i++)); do cp "${installed[i]}" "$dir/"; done
    return
  fi
  for ((i = 0; i < count; i++)); do
    cp "${installed[i % ${#installed[@]}]}" "$dir/$(printf 'f%05d' "$i").flf"
  done
}
for n in 18 200 400 500 1000 5000; do make_fonts "$work/fonts$n" "$n"; done
printf 'Hello\n' >"$work/hello.txt"

# The references that must not count a shell's start-up are timed from inside.
"${CC:-cc}" -O2 -o "$work/bench_ref" "$here/scripts/bench_ref.c"

# A home per font count: the program, its documentation and settings.
make_home() { # dir fontsdir [more settings]
  local home=$1
  mkdir -p "$home/tmp"
  cp "$binary" "$here/MARQLAB.TXT" "$home/"
  ln -s "$2" "$home/fonts"
  printf 'fonts=fonts\nfiglet=figlet\ntexteditor=edit\nscrollview=yes\nautoprevview=no\nautofileview=no\n%s' \
    "${3:-}" >"$home/MARQLAB.INI"
}

# --- Driving the binary in tmux ---

# The pane runs the program through this wrapper, which times it from start
# to end and leaves its process id for the idle and memory figures.
# Keys are typed ahead only once the terminal is raw: a terminal still in
# line mode would take them as a line of its own.
cat >"$work/timed.sh" <<'EOF'
#!/usr/bin/env bash
cd "$1"
stty raw -echo
echo $$ >"$1/pid"
t0=${EPOCHREALTIME/./}
TEMP="$1/tmp" ./marqlab
t1=${EPOCHREALTIME/./}
times >"$1/times"
echo $((t1 - t0)) >"$1/elapsed"
EOF
chmod +x "$work/timed.sh"

tmx() { tmux -S "$socket" -f /dev/null "$@"; }
tmx start-server \; set-option -g exit-empty off \; set-option -g escape-time 0 \
  \; set-option -g default-terminal tmux-256color

start_pane() { # home
  rm -f "$1/elapsed" "$1/pid"
  tmx new-session -d -s b -x 80 -y 25 "$work/timed.sh $1"
  local i
  for ((i = 0; i < 2000; i++)); do [ -s "$1/pid" ] && return; sleep 0.002; done
  echo "bench: the pane did not start" >&2
  exit 1
}
keys() { tmx send-keys -t b "$@"; }
screen_has() { tmx capture-pane -p -t b 2>/dev/null | grep -qF -- "$1"; }
wait_screen() { # text
  local i
  for ((i = 0; i < 6000; i++)); do screen_has "$1" && return 0; sleep 0.005; done
  echo "bench: timed out waiting for: $1" >&2
  tmx capture-pane -p -t b >&2 || true
  exit 1
}
wait_end() { # home: the time the run took, in µs
  local i
  for ((i = 0; i < 12000; i++)); do
    if [ -s "$1/elapsed" ]; then
      cat "$1/elapsed"
      tmx kill-session -t b 2>/dev/null || true
      return
    fi
    sleep 0.005
  done
  echo "bench: the program did not end" >&2
  exit 1
}
# The program itself, the wrapper's child (read from /proc: no procps needed).
child_pid() {
  local w p
  w=$(cat "$1/pid")
  read -r p _ <"/proc/$w/task/$w/children"
  echo "$p"
}

# Keys typed ahead all at once: each Alt+G's pause ends on the next key.
# Quitting is Escape twice: a lone Escape is only known as one after the
# key decoder's delay, which would be measured too.
quit=(Escape Escape)
run_keys() { # home key...
  local home=$1
  shift
  start_pane "$home"
  keys "$@"
  wait_end "$home"
}

# --- Statistics ---

stats() { # values... -> "min / median / max" (µs in, ms out)
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%.2f / %.2f / %.2f ms", v[1] / 1000, m / 1000, v[NR] / 1000 }'
}
ratios() { # "a b" pairs -> min / median / max of a/b
  printf '%s\n' "$@" | awk '{ print $1 / $2 }' | sort -g | awk '{ v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%.2f / %.2f / %.2f", v[1], m, v[NR] }'
}
report() { # title name-of-our-times name-of-the-reference-times
  local -n mine_=$2 theirs_=$3
  local pairs=() i
  for i in "${!mine_[@]}"; do pairs+=("${mine_[i]} ${theirs_[i]}"); done
  printf "%-37s %-28s %-28s %s\n" "$1" "$(stats "${mine_[@]}")" "$(stats "${theirs_[@]}")" \
    "$(ratios "${pairs[@]}")"
}


# A command in its own pane, like the program: its output goes to the same
# kind of terminal. Waits for the file it leaves and answers its contents.
pane_result() { # file command...
  local file=$1 i
  shift
  rm -f "$file"
  tmx new-session -d -s r -x 80 -y 25 "$*"
  for ((i = 0; i < 12000; i++)); do
    if [ -s "$file" ]; then
      tmx kill-session -t r 2>/dev/null || true
      cat "$file"
      return
    fi
    sleep 0.005
  done
  echo "bench: no result from: $*" >&2
  exit 1
}

# --- Alt+G, less its pause, against three references ---
#
# direct: figlet started by a small program (posix_spawn), output to a file.
# shell:  figlet started from a bash loop, as a script would.
# fair:   figlet started directly into a scratch file beside FIGURE.TXT, which
#         is synced and renamed over it, then one write of a full 80x25
#         screen to a tmux terminal: the work an Alt+G cannot leave out.
bench_altg() {
  local home="$work/home18" n_g=40 r i base with t0 t1
  make_home "$home" "$work/fonts18"
  local altg=() ours=() direct=() shell=() fair=()
  for ((i = 0; i < n_g; i++)); do altg+=(M-g); done
  figlet -w 80 -f "$home/fonts/standard" <"$work/hello.txt" >"$work/expected.txt"
  for ((r = 0; r < runs; r++)); do
    base=$(run_keys "$home" M-t Hello Enter "${quit[@]}")
    rm -f "$home/FIGURE.TXT"
    with=$(run_keys "$home" M-t Hello Enter "${altg[@]}" "${quit[@]}")
    ours+=($(((with - base) / n_g)))
    if ! cmp -s "$home/FIGURE.TXT" "$work/expected.txt"; then
      echo "bench: FIGURE.TXT differs from FIGlet's output" >&2
      exit 1
    fi

    "$work/bench_ref" direct "$n_g" figlet "$home/fonts/standard" "$work/hello.txt" \
      "$work/fig.out" "$work/direct.us"
    direct+=("$(cat "$work/direct.us")")

    t0=$(now_us)
    for ((i = 0; i < n_g; i++)); do figlet -w 80 -f "$home/fonts/standard" <"$work/hello.txt" >"$work/fig.out"; done
    t1=$(now_us)
    shell+=($(((t1 - t0) / n_g)))

    fair+=("$(pane_result "$work/fair.us" "$work/bench_ref" fair "$n_g" figlet \
      "$home/fonts/standard" "$work/hello.txt" "$work/FIGURE.TXT" "$work/fair.us")")
    if ! cmp -s "$work/FIGURE.TXT" "$work/expected.txt"; then
      echo "bench: the fair reference's file differs from FIGlet's output" >&2
      exit 1
    fi
  done
  report "Alt+G less its pause (direct)" ours direct
  report "Alt+G less its pause (shell)" ours shell
  report "Alt+G less its pause (fair)" ours fair
  echo "  FIGURE.TXT byte for byte FIGlet's output in every round: yes"
}

# CPU (user and system, the program's and FIGlet's) of `times` output's
# second line, in µs.
children_cpu() { # file
  sed -n 2p "$1" | awk '{
    t = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
    printf "%d", t * 1000000 }'
}

# --- Alt+G one at a time, each press's screens drawn ---
#
# Typed ahead, the presses of bench_altg are screens the terminal never
# needs (the program draws when it waits for a key). Here each press waits
# for the last one's main screen, so every screen is drawn, and what is
# compared is CPU, not time (the waits would swamp it): the program's and
# its FIGlets' per press, against the fair reference's per run.
bench_altg_paced() {
  local home="$work/home18" n_g=10 r i j base with inode
  make_home "$home" "$work/fonts18"
  cat >"$work/fair_cpu.sh" <<EOT
#!/usr/bin/env bash
"$work/bench_ref" fair "\$1" figlet "\$2" "$work/hello.txt" "$work/FIGURE.TXT" "$work/fair.us"
times >"$work/fair.times"
echo done >"$work/fair.cpu"
EOT
  chmod +x "$work/fair_cpu.sh"
  local ours=() fair=()
  for ((r = 0; r < runs; r++)); do
    run_keys "$home" M-t Hello Enter "${quit[@]}" >/dev/null
    base=$(children_cpu "$home/times")
    rm -f "$home/FIGURE.TXT"
    start_pane "$home"
    keys M-t Hello Enter
    wait_screen "Hello"
    for ((i = 0; i < n_g; i++)); do
      inode=$(stat -c %i "$home/FIGURE.TXT" 2>/dev/null || echo none)
      keys M-g
      for ((j = 0; ; j++)); do
        [ "$(stat -c %i "$home/FIGURE.TXT" 2>/dev/null || echo none)" != "$inode" ] && break
        ((j < 6000)) || { echo "bench: Alt+G made no new FIGURE.TXT" >&2; exit 1; }
        sleep 0.005
      done
      wait_screen "FIGure saved as FIGURE.TXT"
    done
    keys "${quit[@]}"
    wait_end "$home" >/dev/null
    with=$(children_cpu "$home/times")
    ours+=($(((with - base) / n_g)))
    pane_result "$work/fair.cpu" "$work/fair_cpu.sh" "$n_g" "$home/fonts/standard" >/dev/null
    fair+=($(($(children_cpu "$work/fair.times") / n_g)))
  done
  report "Alt+G one at a time, CPU (fair)" ours fair
}

# Terminal output of one Alt+G: the program's write calls to the terminal,
# traced in a run with n_g presses less a run without.
bench_writes() {
  local home="$work/home18"
  if [ "$have_strace" = no ]; then
    echo "write calls per Alt+G: strace is missing (scripts/setup.sh)"
    return
  fi
  cat >"$work/traced.sh" <<'EOT'
#!/usr/bin/env bash
cd "$1"
stty raw -echo
echo $$ >"$1/pid"
TEMP="$1/tmp" strace -o "$1/trace" -e trace=write ./marqlab
echo done >"$1/elapsed"
EOT
  chmod +x "$work/traced.sh"
  count_writes() { # home -> "calls bytes" to the terminal
    awk '/^write\(1,/ { n++; b += $NF } END { printf "%d %d", n, b }' "$1/trace"
  }
  local n_g=20 i altg=() base with
  for ((i = 0; i < n_g; i++)); do altg+=(M-g); done
  traced_run() { # keys...
    rm -f "$home/elapsed" "$home/pid"
    tmx new-session -d -s b -x 80 -y 25 "$work/traced.sh $home"
    for ((i = 0; i < 2000; i++)); do [ -s "$home/pid" ] && break; sleep 0.002; done
    keys "$@"
    wait_end "$home" >/dev/null
    count_writes "$home"
  }
  base=$(traced_run M-t Hello Enter "${quit[@]}")
  with=$(traced_run M-t Hello Enter "${altg[@]}" "${quit[@]}")
  awk -v b="$base" -v w="$with" -v n="$n_g" 'BEGIN {
    split(b, x, " "); split(w, y, " ")
    printf "write calls per Alt+G: %.1f, bytes %.0f\n", (y[1] - x[1]) / n, (y[2] - x[2]) / n }'
}

# --- Preview against a shell loop and against xargs -P, both checked ---
#
# Both references build the same PREV.TXT as the program: the heading, then
# for each font in catalogue order "Font: name" and FIGlet's output. The
# xargs -P one runs FIGlet on every core, each font into a file of its own
# with its heading, and joins the files in order at the end.

header() {
  printf '                        Marqueelab v1.15 By Brackenmoorly\n'
  printf '                                  Preview File\n'
  printf '                               ------------------\n'
  printf ' \n'
}

bench_preview() {
  cat >"$work/batch.sh" <<'EOT'
#!/bin/sh
# each font named: its heading and FIGlet's output, into a file of its own
dir=$1 in=$2 out=$3
shift 3
for f; do
  { echo "Font: $f"; figlet -w 80 -f "$dir/$f" <"$in"; } >"$out/$f"
done
EOT
  chmod +x "$work/batch.sh"
  local n r f b home t0 t1 t_start t_end
  for n in 200 1000; do
    home="$work/home$n"
    make_home "$home" "$work/fonts$n"
    local names=() parts=() ours=() loop=() split=()
    for f in "$home"/fonts/*.flf; do b=${f##*/}; names+=("${b%.flf}"); done
    for f in "${names[@]}"; do parts+=("$work/split/$f"); done
    for ((r = 0; r < runs; r++)); do
      start_pane "$home"
      keys M-t Hello Enter M-q
      wait_screen "Preview file saved as PREV.TXT"
      # From the process file it writes first to the last block appended.
      t_start=$(stat -c %.6Y "$home/tmp/mqltemp/mqlproc.txt")
      t_end=$(stat -c %.6Y "$home/PREV.TXT")
      keys Escape
      wait_end "$home" >/dev/null
      ours+=("$(awk -v a="$t_start" -v b="$t_end" 'BEGIN { printf "%d", (b - a) * 1e6 }')")

      t0=$(now_us)
      {
        header
        for f in "${names[@]}"; do
          echo "Font: $f"
          figlet -w 80 -f "$home/fonts/$f" <"$work/hello.txt"
        done
      } >"$work/loop.txt"
      t1=$(now_us)
      loop+=($((t1 - t0)))

      rm -rf "$work/split"
      mkdir "$work/split"
      t0=$(now_us)
      printf '%s\n' "${names[@]}" |
        xargs -P "$cores" -n $(((n + 4 * cores - 1) / (4 * cores))) \
          "$work/batch.sh" "$home/fonts" "$work/hello.txt" "$work/split"
      { header; cat "${parts[@]}"; } >"$work/split.txt"
      t1=$(now_us)
      split+=($((t1 - t0)))

      if ! cmp -s "$home/PREV.TXT" "$work/loop.txt"; then
        echo "bench: PREV.TXT of $n fonts differs from the shell loop's file" >&2
        exit 1
      fi
      if ! cmp -s "$home/PREV.TXT" "$work/split.txt"; then
        echo "bench: PREV.TXT of $n fonts differs from the xargs -P file" >&2
        exit 1
      fi
    done
    report "Alt+Q preview, $n fonts (loop)" ours loop
    report "Alt+Q preview, $n fonts (xargs -P)" ours split
  done
  echo "  PREV.TXT byte for byte both references' files in every round: yes"
}

# --- The chooser's sample: a burst of Down keys, against one figlet run ---

# From the last key of a burst of 60 Down to the sample of the font it lands
# on (the screen polled through tmux, which the figure includes), against
# FIGlet drawing that font directly; the CPU the program used per key; and,
# in a burst of its own, the most FIGlets of the chooser seen alive at once.

# Watches the program's children without starting a process of its own, so
# it looks often: the most FIGlets alive at once, and how often it saw one.
watch_figlets() {
  local most=0 seen=0 n c comm kids
  while [ ! -e "$work/watch.stop" ]; do
    n=0
    kids=()
    # The list ends without a line feed: read fails but fills kids.
    read -r -a kids <"/proc/$pid/task/$pid/children" 2>/dev/null || true
    for c in "${kids[@]}"; do
      read -r comm <"/proc/$c/comm" 2>/dev/null && [ "$comm" = figlet ] && n=$((n + 1))
    done
    [ "$n" -gt 0 ] && seen=$((seen + 1))
    [ "$n" -gt "$most" ] && most=$n
  done
  echo "$most $seen" >"$work/watch.out"
}

# The pane's text, through a control-mode client started once: a look costs
# a fraction of a millisecond, where a capture-pane process of its own costs
# several and would be most of the figure.
looked=""
look() {
  local line inside=0
  looked=""
  echo "capture-pane -p -t b" >&"${LOOK[1]}"
  while IFS= read -r line <&"${LOOK[0]}"; do
    if ((inside)); then
      [[ $line == %end* || $line == %error* ]] && return
      looked+="$line"$'\n'
    elif [[ $line == %begin* ]]; then
      inside=1
    fi
  done
}

bench_chooser() {
  local home pid landing c0 c1 t0 t1 i r watcher most seen
  local downs=() ups=() ours=() ref=() cpu=()
  home="$work/chooser400"
  make_home "$home" "$work/fonts400" $'fontsample=yes\n'
  start_pane "$home"
  coproc LOOK { tmx -C attach -t b 2>/dev/null; }
  keys M-t Hello Enter
  wait_screen "Hello"
  pid=$(child_pid "$home")
  keys M-f
  wait_screen " columns, "
  downs=()
  for ((i = 0; i < 60; i++)); do downs+=(Down); done
  ours=()
  ref=()
  cpu=()
  for ((r = 1; r <= runs && r * 60 < 400; r++)); do
    landing=$(printf 'f%05d' $((r * 60)))
    # The main thread's time on a processor, in ns (finer than clock ticks).
    c0=$(awk '{ print $1 }' "/proc/$pid/schedstat")
    keys "${downs[@]}"
    t0=$(now_us)
    for ((i = 0; i < 200000; i++)); do
      look
      [[ $looked == *"$landing: "*" columns, "* ]] && break
    done
    t1=$(now_us)
    c1=$(awk '{ print $1 }' "/proc/$pid/schedstat")
    ours+=($((t1 - t0)))
    cpu+=($(((c1 - c0) / 1000 / 60)))
    t0=$(now_us)
    figlet -w 80 -f "$home/fonts/$landing" <"$work/hello.txt" >"$work/fig.out"
    t1=$(now_us)
    ref+=($((t1 - t0)))
  done
  # One more burst, 30 Up to a font not drawn yet, watched (the watcher spins,
  # so it stays out of the timed rounds).
  rm -f "$work/watch.stop" "$work/watch.out"
  watch_figlets &
  watcher=$!
  ups=()
  for ((i = 0; i < 30; i++)); do ups+=(Up); done
  landing=$(printf 'f%05d' $(((r - 1) * 60 - 30)))
  keys "${ups[@]}"
  wait_screen "$landing: "
  for ((i = 0; i < 20000; i++)); do
    [[ $(tmx capture-pane -p -t b) == *"$landing: "*" columns, "* ]] && break
  done
  touch "$work/watch.stop"
  wait "$watcher"
  read -r most seen <"$work/watch.out"
  echo detach-client >&"${LOOK[1]}"
  wait "$LOOK_PID" 2>/dev/null || true
  keys Escape "${quit[@]}"
  wait_end "$home" >/dev/null
  report "chooser: 60 Down to the sample" ours ref
  echo "  the program's CPU per key of the burst: $(stats "${cpu[@]}")"
  echo "  most FIGlets of the chooser alive at once: $most (one or more seen in $seen looks)"
}

# --- Start-up to the main screen, against figlet -I1 and a listing ---

bench_startup() {
  local n r home base t0 t1
  for n in 18 500 5000; do
    home="$work/start$n"
    make_home "$home" "$work/fonts$n"
    local ours=() ref=()
    for ((r = 0; r < runs; r++)); do
      base=$(run_keys "$home" "${quit[@]}")
      ours+=("$base")
      t0=$(now_us)
      figlet -I1 >/dev/null
      ls "$home/fonts/" >/dev/null
      t1=$(now_us)
      ref+=($((t1 - t0)))
    done
    report "start-up and quit, $n fonts" ours ref
  done
}

# --- Idle CPU and peak memory ---

bench_idle() {
  local home="$work/home1000" pid c0 c1 hz rss_main rss_prev
  rm -f "$home/PREV.TXT"
  start_pane "$home"
  wait_screen "Welcome to Marqueelab!"
  pid=$(child_pid "$home")
  ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
  c0=$(ticks)
  sleep 10
  c1=$(ticks)
  hz=$(getconf CLK_TCK)
  rss_main=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
  keys M-t Hello Enter M-q
  wait_screen "Preview file saved as PREV.TXT"
  rss_prev=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
  keys Escape
  wait_end "$home" >/dev/null
  awk -v c="$((c1 - c0))" -v hz="$hz" 'BEGIN { printf "idle CPU over 10 s on the main screen: %.2f s\n", c / hz }'
  echo "peak RSS on the main screen: $rss_main KiB; after a 1000-font preview: $rss_prev KiB"
}

# --- A 10 MB bracketed paste into the text line ---
# From the paste until the program has read all of it, against the same
# bytes read by a program that only discards them (tmux's and the
# terminal's share).
bench_paste() {
  local home="$work/paste" size=$((10 * 1000 * 1000)) r i t0 t1 pid read0 ours=() ref=()
  make_home "$home" "$work/fonts18"
  # The brackets a terminal puts around a paste, sent as they are. (yes
  # ends by SIGPIPE once head has enough.)
  {
    printf '\033[200~'
    yes abcdefghij | tr -d '\n' | head -c "$size" || true
    printf '\033[201~'
  } >"$work/paste.txt"
  tmx load-buffer -b paste "$work/paste.txt"
  cat >"$work/sink.sh" <<'SINK'
#!/usr/bin/env bash
stty raw -echo
echo $$ >"$1/pid"
head -c "$2" >/dev/null
echo done >"$1/elapsed"
SINK
  chmod +x "$work/sink.sh"
  for ((r = 0; r < runs; r++)); do
    start_pane "$home"
    keys M-t
    wait_screen "Type text and press ENTER."
    t0=$(now_us)
    pid=$(child_pid "$home")
    read0=$(awk '/^rchar/ { print $2 }' "/proc/$pid/io")
    tmx paste-buffer -b paste -t b
    # Timed until the program has read the whole paste (its bytes read, from
    # /proc), as the reference is. Then Enter, after a pause: a key close
    # behind a paste is still the paste.
    for ((i = 0; ; i++)); do
      (($(awk '/^rchar/ { print $2 }' "/proc/$pid/io") >= read0 + size + 12)) && break
      ((i < 60000)) || { echo "bench: the paste was not read" >&2; exit 1; }
      sleep 0.001
    done
    t1=$(now_us)
    wait_screen "abcdefghijabcdefghij"
    sleep 0.3
    for ((i = 1; ; i++)); do
      screen_has "Type text and press ENTER." || break
      ((i % 60 == 1)) && keys Enter
      ((i < 12000)) || { echo "bench: the paste's box did not close" >&2; exit 1; }
      sleep 0.005
    done
    ours+=($((t1 - t0)))
    keys "${quit[@]}"
    wait_end "$home" >/dev/null

    # The paste's brackets are 12 bytes more.
    rm -f "$home/elapsed" "$home/pid"
    tmx new-session -d -s b -x 80 -y 25 "$work/sink.sh $home $((size + 12))"
    for ((i = 0; i < 2000; i++)); do [ -s "$home/pid" ] && break; sleep 0.002; done
    t0=$(now_us)
    tmx paste-buffer -b paste -t b
    for ((i = 0; i < 12000; i++)); do [ -s "$home/elapsed" ] && break; sleep 0.005; done
    t1=$(now_us)
    ref+=($((t1 - t0)))
    tmx kill-session -t b 2>/dev/null || true
  done
  report "10 MB paste into the text line" ours ref
}

# --- Figures added by other work go here, each a function named in the list ---

# --- The run ---

figures=(bench_altg bench_altg_paced bench_preview bench_chooser bench_startup)
extras=(bench_writes bench_idle bench_paste)

printf 'Marqueelab benchmark: %d runs, %d cores, FIGlet %s\n' "$runs" "$cores" \
  "$(figlet -v | sed -n 's/.*Version: \([^,]*\),.*/\1/p')"
echo "load before: $(uptime)"
echo
printf '%-37s %-28s %-28s %s\n' "work" "marqueelab min/med/max" "reference min/med/max" \
  "ratio min/med/max"
chosen() { [ -z "${ONLY:-}" ] || [[ " $ONLY " == *" $1 "* ]]; }
for f in "${figures[@]}"; do chosen "$f" && "$f"; done
echo
for f in "${extras[@]}"; do chosen "$f" && "$f"; done
echo "load after: $(uptime)"
