#!/usr/bin/env bash
# The real program in a real terminal (tmux, 80 x 25) next to less on a
# 1 GiB text file: the time from Enter on the file in the panel to the
# viewer's first screen, against the time from starting less to its first
# screen, and how long the viewer then takes to index the rest while it
# waits (End shows the last line the index holds: its limit). Best of three runs each; skipped where
# tmux or less is not installed.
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

. "$(dirname "$0")/lib/tmux_pane.sh"

zavro="env TMPDIR='$root/c/Temp' XDG_CONFIG_HOME='$root/c/AppData' ZAVRO_DRIVES='C=$root/c' LANG=C.UTF-8 \
TERM=xterm-256color '$build/zavro'"
less="env LANG=C.UTF-8 TERM=xterm-256color LESS= less '$root/c/tekst/groot.txt'"

# One run of the viewer: "first-screen-ms end-ms".
zavro_once() {
  local first
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$root/c/tekst" "$zavro"
  wait_for "groot.txt" || { echo "0 0"; return; }
  keys_then_shown "regel 00000022" Down Enter || { echo "0 0"; return; }
  first=$TOOK
  keys_then_shown "regel 0117964" End || { echo "$first 0"; return; }
  echo "$first $TOOK"
  tmux -L "$server" kill-session -t bench
}

less_once() {
  local start
  stamp; start=$STAMP
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 "$less"
  wait_for "regel 00000022" || { echo "0"; return; }
  stamp; echo $(( STAMP - start ))
  tmux -L "$server" kill-session -t bench
}

cat "$root/c/tekst/groot.txt" > /dev/null  # in the page cache for both
read -r first end < <(for _ in 1 2 3; do zavro_once; done |
  awk 'NR == 1 || $1 < f { f = $1 } NR == 1 || $2 < e { e = $2 } END { print f, e }')
lessFirst=$(for _ in 1 2 3; do less_once; done | sort -n | head -1)
echo "viewer's first screen of 1 GiB: $first ms (less: $lessFirst ms); End after it: $end ms"
awk -v z="$first" -v l="$lessFirst" 'BEGIN { if (l > 0) printf "  ratio %.2fx (target: at most 1.5x)\n", z / l }'
