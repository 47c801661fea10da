#!/usr/bin/env bash
# The real program in a real terminal (tmux, 80 x 25) next to less, on a
# 1 GiB text file and on a 20 GiB sparse file (zeros, no line feed: one
# "line" far longer than the viewer keeps): the time from Enter on the file
# in the panel to the viewer's first screen, against the time from Enter on
# a less command line to its first screen, and how long the viewer then takes to End (the
# last line its index holds: the limit, read while it waited or after the
# key). Three runs each, alternating; the best is compared and every run is
# shown, since the machine is shared. A run whose screen never came fails
# the script; skipped where tmux or less is not installed.
set -u
build="$(cd "${1:-build}" && pwd)"
for tool in tmux less; do
  command -v "$tool" >/dev/null 2>&1 || { echo "  $tool is not installed: skipped"; exit 0; }
done
root="$(mktemp -d)"
server="zavro-bench-$$"
trap 'tmux -L "$server" kill-server 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/c/Temp" "$root/c/AppData" "$root/c/tekst"
# 1 GiB of numbered lines of about 60 bytes, the last one marked.
awk 'BEGIN { for (i = 0; i < 17895697; ++i) printf "regel %08d van het verslag over het jaar, met wat tekst erbij\n", i;
             print "laatste regel" }' | head -c 1073741824 > "$root/c/tekst/groot.txt"
printf '\nlaatste regel\n' >> "$root/c/tekst/groot.txt"
truncate -s 20G "$root/c/tekst/leeg.img"

. "$(dirname "$0")/lib/tmux_pane.sh"

zavro="env TMPDIR='$root/c/Temp' XDG_CONFIG_HOME='$root/c/AppData' ZAVRO_DRIVES='C=$root/c' LANG=C.UTF-8 \
TERM=xterm-256color '$build/zavro'"
DOTS="$(printf '%080d' 0 | tr 0 .)"  # a row of zero bytes in the viewer
NULS="^@^@^@^@^@^@^@^@^@^@^@^@^@^@^@^@"   # and in less

failed=0
fail() { echo "  FAILED: $*" >&2; failed=1; }

# One run of the viewer on the panel's entry after Downs downs: prints
# "first-screen-ms end-ms"; nothing when a screen never came.
zavro_once() {  # downs, first screen's text, End's text
  local downs=$1 first keys=()
  for (( i = 0; i < downs; ++i )); do keys+=(Down); done
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$root/c/tekst" "$zavro"
  if ! wait_for "leeg.img"; then
    fail "the panel never showed"
  elif ! keys_then_shown "$2" "${keys[@]}" Enter; then
    fail "the viewer's first screen never showed \"$2\""
  else
    first=$TOOK
    if keys_then_shown "$3" End; then
      echo "$first $TOOK"
    else
      fail "End never showed \"$3\""
    fi
  fi
  tmux -L "$server" kill-session -t bench 2>/dev/null
}

# less is typed into a shell in the pane, as a user starts it: the time
# from Enter to its first screen (the making of a tmux session is not less's).
less_once() {  # file, first screen's text
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$root/c/tekst" \
    "env -i PATH='$PATH' HOME='$root' LANG=C.UTF-8 TERM=xterm-256color LESS= PS1='klaar> ' bash --norc --noprofile"
  if ! wait_for "klaar>"; then
    fail "the shell for less never showed its prompt"
  elif keys_then_shown "$2" "less -f $1" Enter; then
    echo "$TOOK"
  else
    fail "less never showed \"$2\" for $1"
  fi
  tmux -L "$server" kill-session -t bench 2>/dev/null
}

# One case: three runs of each, alternating.
measure() {  # name, downs, file, viewer's first text, End's text, less's first text
  local runs="" lessRuns="" run
  for _ in 1 2 3; do
    run="$(zavro_once "$2" "$4" "$5")"
    [ -n "$run" ] && runs+="$run"$'\n'
    run="$(less_once "$3" "$6")"
    [ -n "$run" ] && lessRuns+="$run "
  done
  if [ "$(printf '%s' "$runs" | grep -c .)" != 3 ] || [ "$(echo $lessRuns | wc -w)" != 3 ]; then
    fail "$1: runs missing"
    return
  fi
  printf '%s' "$runs" | awk -v name="$1" -v less="$lessRuns" '
    { f[NR] = $1; e[NR] = $2; if (NR == 1 || $1 < bf) bf = $1; if (NR == 1 || $2 < be) be = $2 }
    END {
      n = split(less, l, " "); bl = l[1]
      for (i = 2; i <= n; ++i) if (l[i] < bl) bl = l[i]
      printf "viewer'\''s first screen of %s: %d ms (less: %d ms); End after it: %d ms\n", name, bf, bl, be
      printf "  runs: viewer %d %d %d ms, less %d %d %d ms, End %d %d %d ms\n", f[1], f[2], f[3], l[1], l[2], l[3], e[1], e[2], e[3]
      if (bl > 0) printf "  ratio %.2fx (target: at most 1.5x)\n", bf / bl
    }'
}

cat "$root/c/tekst/groot.txt" > /dev/null  # in the page cache for both
# The panel lists "..", groot.txt, leeg.img.
measure "1 GiB" 1 groot.txt "regel 00000022" "regel 0117964" "regel 00000022"
measure "a 20 GiB sparse file" 2 leeg.img "$DOTS" "*** Te groot! ***" "$NULS"
exit $failed
