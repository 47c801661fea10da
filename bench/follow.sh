#!/usr/bin/env bash
# The panel following its folder, in a real terminal (tmux, 80 x 25): the
# delay from an outside change (a new file) to the screen showing it, in
# folders of 1,000 and 100,000 entries (best of three); the CPU share of a
# panel idle on a folder another process writes about 100 times a second;
# the wakeups of a panel idle for 10 s on a quiet folder. Skipped where tmux
# is not installed.
set -u
build="$(cd "${1:-build}" && pwd)"
command -v tmux >/dev/null 2>&1 || { echo "  tmux is not installed: skipped"; exit 0; }
root="$(mktemp -d)"
server="zavro-follow-$$"
trap 'tmux -L "$server" kill-server 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/c/Temp" "$root/c/AppData" "$root/c/small" "$root/c/big"
(cd "$root/c/small" && seq -f 'verslag-%06g.txt' 0 999 | xargs touch)
(cd "$root/c/big" && seq -f 'verslag-%06g.txt' 0 99999 | xargs touch)

. "$(dirname "$0")/lib/tmux_pane.sh"

start() {  # folder; prints the program's process id
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$root/c/$1" \
    "exec env TMPDIR='$root/c/Temp' XDG_CONFIG_HOME='$root/c/AppData' ZAVRO_DRIVES='C=$root/c' LANG=C.UTF-8 \
TERM=xterm-256color '$build/zavro'"
  wait_for "verslag-000000" || return 1
  sleep 0.5
  tmux -L "$server" list-panes -t bench -F '#{pane_pid}'
}

stop() { tmux -L "$server" kill-session -t bench 2>/dev/null; }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { awk '/voluntary_ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/status"; }

# The delay to show a new file that sorts first, best of three.
# A busy folder is drawn again at most every four drawing times, so each
# try waits until the removal before it is drawn and that time has passed.
delay() {  # folder, seconds between tries
  local best=-1 t0 took
  start "$1" >/dev/null || { echo "-1"; return; }
  for i in 1 2 3; do
    stamp; t0=$STAMP
    : > "$root/c/$1/aaaa-nieuw-$i.txt"
    wait_for "aaaa-nieuw-$i.txt" || { echo "-1"; stop; return; }
    stamp; took=$(( STAMP - t0 ))
    [ "$best" -lt 0 ] || [ "$took" -lt "$best" ] && best=$took
    rm -f "$root/c/$1/aaaa-nieuw-$i.txt"
    wait_gone "aaaa-nieuw"
    sleep "$2"
  done
  stop
  echo "$best"
}

d1=$(delay small 0.5)
d2=$(delay big 5)
printf "  outside change to screen, 1,000 entries:    %6d ms (target < 500)\n" "$d1"
printf "  outside change to screen, 100,000 entries:  %6d ms (target < 500)\n" "$d2"

# A folder written about 100 times a second for 5 s.
pid=$(start small)
if [ -n "$pid" ]; then
  c0=$(cpu_ticks "$pid")
  stamp; t0=$STAMP
  writes=$(perl -MTime::HiRes=time,sleep -e '
    my ($file, $n, $end) = ($ARGV[0], 0, time + 5);
    while (time < $end) { open(my $f, ">", $file) or die; print $f ++$n, "\n"; close $f; sleep 0.01 }
    print $n' "$root/c/small/druk.log")
  stamp; elapsed=$(( STAMP - t0 ))
  c1=$(cpu_ticks "$pid")
  stop
  awk -v c=$((c1 - c0)) -v hz="$(getconf CLK_TCK)" -v ms="$elapsed" -v w="$writes" 'BEGIN {
    printf "  CPU idle on a busy folder (%d writes/s):    %5.1f%% of a core (target < 20%%)\n", w * 1000 / ms, 100 * c / hz * 1000 / ms
  }'
fi

# One file written 50 times a second for 10 s in the folder of 100,000
# entries: the CPU share of the program and of nnn on the same folder and
# writes, and the program's delay from a write to its new size on the
# screen. The file is there before the panel lists the folder, so that
# only writes come. nnn is skipped where it is not installed.
: > "$root/c/big/druk.log"
busy() {  # process id; prints "writes/s share-of-a-core"
  local c0 c1 t0 elapsed writes
  c0=$(cpu_ticks "$1")
  stamp; t0=$STAMP
  writes=$(perl -MTime::HiRes=time,sleep -e '
    my ($file, $n, $end) = ($ARGV[0], 0, time + 10);
    while (time < $end) { open(my $f, ">", $file) or die; print $f "x" x (++$n % 5000), "\n"; close $f; sleep 0.02 }
    print $n' "$root/c/big/druk.log")
  stamp; elapsed=$(( STAMP - t0 ))
  c1=$(cpu_ticks "$1")
  awk -v c=$((c1 - c0)) -v hz="$(getconf CLK_TCK)" -v ms="$elapsed" -v w="$writes" 'BEGIN {
    printf "%.0f %.2f\n", w * 1000 / ms, 100 * c / hz * 1000 / ms }'
}
pid=$(start big)
if [ -n "$pid" ]; then
  read -r zw zc < <(busy "$pid")
  # A write the screen shows: a size no write above made, on druk.log's row.
  stamp; t0=$STAMP
  printf '%s' "$(head -c 123456 /dev/zero | tr '\0' y)" > "$root/c/big/druk.log"
  if wait_for "123.456 druk.log"; then stamp; zd=$(( STAMP - t0 )); else zd=-1; fi
  stop
  nw=0 nc=-1
  if command -v nnn >/dev/null 2>&1; then
    tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$root/c/big" \
      "exec env XDG_CONFIG_HOME='$root/c/AppData' LANG=C.UTF-8 TERM=xterm-256color nnn '$root/c/big'"
    if wait_for "verslag-000000"; then
      sleep 0.5
      read -r nw nc < <(busy "$(tmux -L "$server" list-panes -t bench -F '#{pane_pid}')")
    fi
    stop
  fi
  awk -v zw="$zw" -v zc="$zc" -v nc="$nc" -v zd="$zd" 'BEGIN {
    printf "  CPU on a busy folder of 100,000 (%d writes/s): zavro %5.2f%% of a core   nnn %5.2f%%   (target under 3%%)\n", zw, zc, nc
    printf "  a write to the screen there:                 %6d ms (target under 500)\n", zd }'
  if [ "$zd" -lt 0 ]; then
    echo "  the write never showed on the screen" >&2
    status=1
  fi
fi

# Ten quiet seconds.
pid=$(start small)
if [ -n "$pid" ]; then
  s0=$(switches "$pid"); c0=$(cpu_ticks "$pid")
  sleep 10
  s1=$(switches "$pid"); c1=$(cpu_ticks "$pid")
  stop
  awk -v s=$((s1 - s0)) -v c=$((c1 - c0)) -v hz="$(getconf CLK_TCK)" 'BEGIN {
    printf "  wakeups idle for 10 s on a quiet folder:    %6d (target <= 20), CPU %d ms\n", s, c * 1000 / hz
  }'
fi
exit "${status:-0}"
