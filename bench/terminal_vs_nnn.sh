#!/usr/bin/env bash
# The real program in a real terminal (tmux, 80 x 25) next to nnn on folders
# of 10, 1,000, 10,000, 100,000 and 1,000,000 entries (one in ten a folder):
# the time from the start to the first frame, and the resident high-water
# mark after the first frame and 20 Down keys; in the folder of 100,000 also
# the time 20 Down keys and the help key take until the help shows. Each
# figure is the best of three runs, the worst beside it; each target is a
# ratio against nnn in the same run. Skipped where tmux or nnn is not
# installed (Debian: nnn); ZAVRO_BENCH_SIZES overrides the sizes ("10 1000
# 100000" leaves the million out: making it takes about a minute). A run
# whose screen never showed the folder fails the benchmark.
set -u
build="$(cd "${1:-build}" && pwd)"
for tool in tmux nnn; do
  command -v "$tool" >/dev/null 2>&1 || { echo "  $tool is not installed: skipped"; exit 0; }
done
sizes="${ZAVRO_BENCH_SIZES:-10 1000 10000 100000 1000000}"
root="$(mktemp -d)"
server="zavro-bench-$$"
trap 'tmux -L "$server" kill-server 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/c/Temp" "$root/c/AppData"

. "$(dirname "$0")/lib/tmux_pane.sh"

downs="$(printf 'Down %.0s' $(seq 20))"
failed=0

# Each program is ended with its own keys, as a user ends it (a copy killed
# instead leaves its slot's files, and the next start takes another slot),
# and the session is killed only when that did not end it within 5 s.
end_session() {  # keys...
  pane_keys "$@"
  local deadline=$(( ${EPOCHREALTIME/./} + 5000000 ))
  while (( ${EPOCHREALTIME/./} < deadline )); do
    tmux -L "$server" has-session -t bench 2>/dev/null || return 0
    sleep 0.02
  done
  tmux -L "$server" kill-session -t bench
}

# One run in folder: prints "first-frame-ms keys-ms high-water-kB", or
# nothing when the folder or the help never showed.
run_once() {  # folder, command, help key, text the help shows, keys that end it...
  local start first pid hwm
  stamp; start=$STAMP
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$1" "$2"
  # A look every millisecond: a first frame of 10 ms is seen within one.
  if ! PANE_MAX_PAUSE=1 wait_for "verslag-000000"; then
    tmux -L "$server" kill-session -t bench 2>/dev/null
    return
  fi
  stamp; first=$(( STAMP - start ))
  pid="$(tmux -L "$server" list-panes -t bench -F '#{pane_pid}')"
  # shellcheck disable=SC2086
  if keys_then_shown "$4" $downs "$3"; then
    hwm="$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")"
    echo "$first $TOOK ${hwm:-0}"
  fi
  shift 4
  end_session "$@"
}

# Three runs, the two contenders taking turns: prints the best and the worst
# of each figure, zavro's then nnn's ("zf zk zm zF zK zM nf nk nm nF nK nM"),
# or says which run failed and prints nothing.
three_runs() {  # folder
  local runs_z="" runs_n="" one
  for _ in 1 2 3; do
    one="$(run_once "$1" "$zavro" F1 "ZAVRO filebrowser" Escape Escape)"
    [ -n "$one" ] || { echo "  zavro never showed $1 (or its help): nothing was timed" >&2; return 1; }
    runs_z+="$one"$'\n'
    one="$(run_once "$1" "$nnn '$1'" "?" "NAVIGATION" q q)"
    [ -n "$one" ] || { echo "  nnn never showed $1 (or its help): nothing was timed" >&2; return 1; }
    runs_n+="$one"$'\n'
  done
  local spread='NF == 3 { for (i = 1; i <= 3; ++i) { if (NR == 1 || $i < lo[i]) lo[i] = $i; if (NR == 1 || $i > hi[i]) hi[i] = $i } }
                END { printf "%d %d %d %d %d %d", lo[1], lo[2], lo[3], hi[1], hi[2], hi[3] }'
  echo "$(printf '%s' "$runs_z" | awk "$spread") $(printf '%s' "$runs_n" | awk "$spread")"
}

zavro="env TMPDIR='$root/c/Temp' XDG_CONFIG_HOME='$root/c/AppData' ZAVRO_DRIVES='C=$root/c' ZAVRO_CODEPAGE=850 LANG=C.UTF-8 \
TERM=xterm-256color '$build/zavro'"
nnn="env XDG_CONFIG_HOME='$root/c/AppData' LANG=C.UTF-8 TERM=xterm-256color nnn"

# Tab in a split screen, the right half in an empty subfolder: the time
# from Tab to the footer of the left half's folder of 100,000 entries,
# best of five (nnn has no split screen: the figure stands alone).
tab_times() {  # folder, its name
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$1" "$zavro"
  wait_for "verslag-000000" || return 1
  pane_keys Down /
  sleep 1
  keys_then_shown "$2\\verslag-000000\\" Tab Enter || return 1
  sleep 0.3
  # The footer, drawn after the listing, tells the halves apart.
  for _ in 1 2 3 4 5; do
    keys_then_shown '90.000 bestand(en)' Tab || return 1
    echo "tab $TOOK"
    keys_then_gone '90.000 bestand(en)' Tab || return 1
    sleep 0.1
  done
  # What the terminal and the polling add to a key that redraws much of
  # the screen: F1 and its help screen, on the same panel.
  for _ in 1 2 3; do
    keys_then_shown "ZAVRO filebrowser" F1 || return 1
    echo "help $TOOK"
    pane_keys Escape
    wait_gone "ZAVRO filebrowser" || return 1
    sleep 0.1
  done
  tmux -L "$server" kill-session -t bench
}

echo "  load: $(cut -d' ' -f1-3 /proc/loadavg); best of three runs (worst in brackets)"
for n in $sizes; do
  folder="$root/c/big$n"
  mkdir -p "$folder"
  (cd "$folder" &&
    seq -f 'verslag-%06g' 0 10 $((n - 1)) | xargs mkdir &&
    seq 0 $((n - 1)) | awk '$1 % 10 { printf "verslag-%06d.txt\n", $1 }' | xargs -r touch)
  if ! figures="$(three_runs "$folder")"; then
    failed=1
    rm -rf "$folder"
    continue
  fi
  # shellcheck disable=SC2086
  set -- $figures
  label="$(echo "$n" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta') entries"
  target=1
  what="first frame"
  [ "$n" -le 10 ] && { target=2; what="start-up"; }
  awk -v l="$what, $label:" -v z="$1" -v zw="$4" -v n="$7" -v nw="${10}" -v t="$target" 'BEGIN {
    printf "  %-44s zavro %6d ms (%6d)   nnn %6d ms (%6d)   zavro/nnn %5.2f (target <= %s)\n", l, z, zw, n, nw, z / (n ? n : 1), t }'
  if [ "$n" -ge 100000 ]; then
    awk -v l="resident high-water, $label:" -v z="$3" -v zw="$6" -v n="$9" -v nw="${12}" 'BEGIN {
      printf "  %-44s zavro %6.1f MB (%6.1f)   nnn %6.1f MB (%6.1f)   zavro/nnn %5.2f (target <= 0.5)\n", l, z / 1024, zw / 1024, n / 1024, nw / 1024, z / (n ? n : 1) }'
  fi
  if [ "$n" = 100000 ]; then
    awk -v l="20 Down and the help key, $label:" -v z="$2" -v zw="$5" -v n="$8" -v nw="${11}" 'BEGIN {
      printf "  %-44s zavro %6d ms (%6d)   nnn %6d ms (%6d)   zavro/nnn %5.2f (target <= 1)\n", l, z, zw, n, nw, z / (n ? n : 1) }'
    # Tab in a split screen, the right half in a subfolder: from Tab to the
    # footer of the left half's folder, best of five.
    measured="$(tab_times "$folder" "big$n")"
    tabs="$(echo "$measured" | awk '$1 == "tab" { printf " %s", $2 }')"
    zt="$(echo "$tabs" | tr ' ' '\n' | awk 'NF' | sort -n | head -1)"
    zh="$(echo "$measured" | awk '$1 == "help" { print $2 }' | sort -n | head -1)"
    if [ -z "$zt" ]; then
      echo "  Tab in a split screen: the halves never switched" >&2
      failed=1
    fi
    printf "  %-44s zavro %6s ms   (target under 2 ms; nnn has no split; each of five:%s)\n" \
      "Tab in a split screen, $label:" "${zt:--1}" "$tabs"
    printf "  %-44s zavro %6s ms   (what the terminal and the polling add)\n" "  F1 to the help on that panel:" "${zh:--1}"
  fi
  rm -rf "$folder"
done
exit $failed
