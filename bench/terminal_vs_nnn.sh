#!/usr/bin/env bash
# The real program in a real terminal (tmux, 80 x 25) next to nnn on one
# folder of 100,000 entries (one in ten a folder): the time from the start to
# the first frame, the time 20 Down keys and the help key take until the help
# shows, and the resident high-water mark after them. Best of three runs
# each; skipped where tmux or nnn is not installed (Debian: nnn).
set -u
build="$(cd "${1:-build}" && pwd)"
for tool in tmux nnn; do
  command -v "$tool" >/dev/null 2>&1 || { echo "  $tool is not installed: skipped"; exit 0; }
done
root="$(mktemp -d)"
server="zavro-bench-$$"
trap 'tmux -L "$server" kill-server 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/c/Temp" "$root/c/AppData" "$root/c/big"
(cd "$root/c/big" &&
  seq -f 'verslag-%06g' 0 10 99999 | xargs mkdir &&
  seq 0 99999 | awk '$1 % 10 { printf "verslag-%06d.txt\n", $1 }' | xargs touch)

. "$(dirname "$0")/lib/tmux_pane.sh"

downs="$(printf 'Down %.0s' $(seq 20))"

# One run: prints "first-frame-ms keys-ms high-water-kB".
run_once() {  # command, help key, text the help shows
  local start first pid
  stamp; start=$STAMP
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$root/c/big" "$1"
  wait_for "verslag-000000" || { echo "0 0 0"; return; }
  stamp; first=$(( STAMP - start ))
  pid="$(tmux -L "$server" list-panes -t bench -F '#{pane_pid}')"
  # shellcheck disable=SC2086
  keys_then_shown "$3" $downs "$2" || { echo "0 0 0"; return; }
  echo "$first $TOOK $(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")"
  tmux -L "$server" kill-session -t bench
}

# Best of three: the lowest of each figure.
best_of_three() {
  for _ in 1 2 3; do run_once "$@"; done |
    awk 'NR == 1 || $1 < f { f = $1 } NR == 1 || $2 < k { k = $2 } NR == 1 || $3 < m { m = $3 }
         END { print f, k, m }'
}

zavro="env TMPDIR='$root/c/Temp' XDG_CONFIG_HOME='$root/c/AppData' ZAVRO_DRIVES='C=$root/c' ZAVRO_CODEPAGE=850 LANG=C.UTF-8 \
TERM=xterm-256color '$build/zavro'"
nnn="env XDG_CONFIG_HOME='$root/c/AppData' LANG=C.UTF-8 TERM=xterm-256color nnn '$root/c/big'"
read -r zf zk zm < <(best_of_three "$zavro" F1 "ZAVRO filebrowser")
read -r nf nk nm < <(best_of_three "$nnn" "?" "NAVIGATION")
# Tab in a split screen, the right half in an empty subfolder: the time
# from Tab to the footer of the left half's folder of 100,000 entries,
# best of five (nnn has no split screen: the figure stands alone).
tab_times() {
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$root/c/big" "$zavro"
  wait_for "verslag-000000" || return 1
  pane_keys Down /
  sleep 1
  keys_then_shown 'big\verslag-000000\' Tab Enter || return 1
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
measured="$(tab_times)"
tabs="$(echo "$measured" | awk '$1 == "tab" { printf " %s", $2 }')"
zt="$(echo "$tabs" | tr ' ' '\n' | awk 'NF' | sort -n | head -1)"
zh="$(echo "$measured" | awk '$1 == "help" { print $2 }' | sort -n | head -1)"
if [ -z "$zt" ]; then
  echo "  Tab in a split screen: the halves never switched" >&2
  status=1
fi

awk -v zf="$zf" -v zk="$zk" -v zm="$zm" -v nf="$nf" -v nk="$nk" -v nm="$nm" 'BEGIN {
  printf "  first frame of 100,000 entries:  zavro %6d ms   nnn %6d ms   zavro/nnn %4.2f (target 1)\n", zf, nf, zf / (nf ? nf : 1)
  printf "  20 Down and the help key:        zavro %6d ms   nnn %6d ms   zavro/nnn %4.2f (target 1)\n", zk, nk, zk / (nk ? nk : 1)
  printf "  resident high-water mark:        zavro %6.1f MB   nnn %6.1f MB   (target 8 MB for zavro)\n", zm / 1024, nm / 1024
}'
printf "  Tab in a split screen, 100,000:   zavro %6s ms   (target under 2 ms; nnn has no split; each of five:%s)\n" "${zt:--1}" "$tabs"
printf "    F1 to the help on that panel:   zavro %6s ms   (what the terminal and the polling add)\n" "${zh:--1}"
exit "${status:-0}"
