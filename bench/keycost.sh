#!/usr/bin/env bash
# The cost of a key in a real terminal (tmux, 80 x 25), next to nnn: 1,000
# Down keys and the help key, less the help key alone, per Down, in folders
# of 10,000, 100,000 and 1,000,000 entries (one in ten a folder); and in the
# folder of 100,000 while another process touches a file in it every 10 ms.
# Best of three runs each. nnn is skipped where it is not installed (Debian:
# nnn), the whole where tmux is not; ZAVRO_BENCH_SIZES overrides the sizes
# ("10000 100000" leaves the million out: making it takes about a minute).
set -u
build="$(cd "${1:-build}" && pwd)"
command -v tmux >/dev/null 2>&1 || { echo "  tmux is not installed: skipped"; exit 0; }
have_nnn=1
command -v nnn >/dev/null 2>&1 || { have_nnn=0; echo "  nnn is not installed: zavro alone"; }
sizes="${ZAVRO_BENCH_SIZES:-10000 100000 1000000}"
root="$(mktemp -d)"
server="zavro-keycost-$$"
toucher=""
trap '[ -n "$toucher" ] && kill "$toucher" 2>/dev/null; tmux -L "$server" kill-server 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/c/Temp" "$root/c/AppData"

. "$(dirname "$0")/lib/tmux_pane.sh"

downs="$(printf 'Down %.0s' $(seq 100))"

# One run: the milliseconds from sending count hundreds of Down keys and
# the help key to the help showing; -1 when it did not show within a minute.
run_once() {  # folder, command, hundreds of Downs, help key, text the help shows
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$1" "$2"
  local start i took=-1
  if wait_for "verslag-000000"; then
    sleep 0.3
    stamp; start=$STAMP
    for (( i = 0; i < $3; ++i )); do
      # shellcheck disable=SC2086
      pane_keys $downs
    done
    pane_keys "$4"
    wait_for "$5" && { stamp; took=$(( STAMP - start )); }
  fi
  tmux -L "$server" kill-session -t bench
  echo "$took"
}

# Microseconds per Down: best of three of ten hundred Downs, less the best
# of three of the help key alone; -1 when a run took over a minute (a Down
# costs more than 60 ms).
per_down() {  # folder, command, help key, text
  local runs keys alone
  keys=$(run_once "$1" "$2" 10 "$3" "$4")
  [ "$keys" -lt 0 ] && { echo -1; return; }
  runs=$(for _ in 1 2; do run_once "$1" "$2" 10 "$3" "$4"; done; echo "$keys")
  keys=$(echo "$runs" | sort -n | head -1)
  [ "$keys" -lt 0 ] && { echo -1; return; }
  alone=$(for _ in 1 2 3; do run_once "$1" "$2" 0 "$3" "$4"; done | sort -n | head -1)
  echo $(( keys - alone ))
}

zavro_command() {
  echo "env TMPDIR='$root/c/Temp' XDG_CONFIG_HOME='$root/c/AppData' ZAVRO_DRIVES='C=$root/c' ZAVRO_CODEPAGE=850 \
LANG=C.UTF-8 TERM=xterm-256color '$build/zavro'"
}
nnn_command() { echo "env XDG_CONFIG_HOME='$root/c/AppData' LANG=C.UTF-8 TERM=xterm-256color nnn '$1'"; }

report() {  # label, zavro us, nnn us
  if [ "$2" -lt 0 ]; then
    printf "  %-42s zavro over 60 ms (1,000 Downs took over a minute)\n" "$1"
  elif [ "$have_nnn" = 1 ]; then
    awk -v l="$1" -v z="$2" -v n="$3" 'BEGIN {
      printf "  %-42s zavro %7.3f ms   nnn %7.3f ms   zavro/nnn %5.2f (target <= 1)\n", l, z / 1000, n / 1000, z / (n > 0 ? n : 1) }'
  else
    awk -v l="$1" -v z="$2" 'BEGIN { printf "  %-42s zavro %7.3f ms\n", l, z / 1000 }'
  fi
}

quiet100k=""
for n in $sizes; do
  folder="$root/c/big$n"
  mkdir -p "$folder"
  (cd "$folder" &&
    seq -f 'verslag-%06g' 0 10 $((n - 1)) | xargs mkdir &&
    seq 0 $((n - 1)) | awk '$1 % 10 { printf "verslag-%06d.txt\n", $1 }' | xargs touch)
  z=$(per_down "$folder" "$(zavro_command)" F1 "ZAVRO filebrowser")
  nn=0
  [ "$have_nnn" = 1 ] && nn=$(per_down "$folder" "$(nnn_command "$folder")" "?" "NAVIGATION")
  report "a Down key, $(echo "$n" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta') entries:" "$z" "$nn"
  [ "$n" = 100000 ] && quiet100k=$z
  if [ "$n" = 100000 ]; then
    perl -MTime::HiRes=sleep -e 'my $f = shift; while (1) { utime undef, undef, $f; sleep 0.01 }' \
      "$folder/verslag-000001.txt" &
    toucher=$!
    zb=$(per_down "$folder" "$(zavro_command)" F1 "ZAVRO filebrowser")
    kill "$toucher"
    wait "$toucher" 2>/dev/null
    toucher=""
    [ "$zb" -lt 0 ] && report "a Down key, 100,000, touched every 10 ms:" -1 0
    [ "$zb" -ge 0 ] && awk -v z="$zb" -v q="$quiet100k" 'BEGIN {
      printf "  %-42s zavro %7.3f ms   busy/quiet %5.2f (target <= 2)\n", "a Down key, 100,000, touched every 10 ms:", z / 1000, z / (q > 0 ? q : 1) }'
  fi
  rm -rf "$folder"
done
