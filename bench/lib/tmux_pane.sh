# What the benchmarks that drive the real program in tmux share: a clock in
# milliseconds and bounded waits on the pane of the session "bench" of the
# tmux server named by $server. Sourced by the scripts, never run alone.
#
#     server="zavro-bench-$$"
#     . "$(dirname "$0")/lib/tmux_pane.sh"
#     tmux -L "$server" new-session -d -s bench -x 80 -y 25 "$program"
#     wait_for "verslag-000000" || echo "the panel never showed"
#     keys_then_shown "ZAVRO filebrowser" Down F1 && echo "$TOOK ms"
#
# The pane is read through one tmux client in control mode, attached when a
# wait begins and again after the session was made anew: a tmux process and
# a grep per look took about 30 ms of processor time each on a small
# machine, so that the looking took a core from the program measured and
# saw the screen only every 30 ms. A look now costs about a millisecond.

# Milliseconds of the wall clock (bash's own clock: no date process);
# stamp puts them in STAMP without the process a $(...) costs, which here
# took several milliseconds that counted as the program's.
milliseconds() { echo $(( ${EPOCHREALTIME/./} / 1000 )); }
stamp() { STAMP=$(( ${EPOCHREALTIME/./} / 1000 )); }

# A write to a client that has gone must fail, not end the script.
trap '' PIPE

# A session that outlives each "bench" session keeps the server running: a
# session made while the server of the last one was still ending failed
# ("server exited unexpectedly"). The script's kill-server ends it.
tmux -L "$server" -f /dev/null new-session -d -s keep "sleep 2147483647" 2>/dev/null

pane_client=""  # the control client's process id, "" when none
pane_fifos=""   # the folder of its two pipes
PANE=""         # the pane's text at the last look

pane_close() {
  [ -n "$pane_client" ] || return 0
  exec {pane_in}>&- {pane_out}<&- {pane_idle}<&-
  kill "$pane_client" 2>/dev/null
  wait "$pane_client" 2>/dev/null
  rm -rf "$pane_fifos"
  pane_client=""
}

# Reads the client's output up to the end of the next command's block; the
# block's lines go to PANE. False when the client ended (its session went).
pane_read() {
  local line inblock=0
  PANE=""
  while IFS= read -r -t 5 line <&"$pane_out"; do
    case "$line" in
      "%begin"*) inblock=1; continue ;;
      "%end"* | "%error"*) [ "$inblock" = 1 ] && return 0; continue ;;
    esac
    [ "$inblock" = 1 ] && PANE+="$line"$'\n'
  done
  return 1
}

pane_attach() {
  pane_close
  pane_fifos="$(mktemp -d "${root:-${TMPDIR:-/tmp}}/pane.XXXXXX")" || return 1
  mkfifo "$pane_fifos/in" "$pane_fifos/out" "$pane_fifos/idle" || return 1
  tmux -L "$server" -C attach -t bench <"$pane_fifos/in" >"$pane_fifos/out" 2>/dev/null &
  pane_client=$!
  exec {pane_in}>"$pane_fifos/in" {pane_out}<"$pane_fifos/out" {pane_idle}<>"$pane_fifos/idle"
  pane_read || return 1  # the attach's own block
  # No copy of what the pane's program writes (tmux 3.2 and later): only
  # the answers to the commands come through.
  echo "refresh-client -f no-output" >&"$pane_in" 2>/dev/null && pane_read
  return 0
}

# Whether the pane shows text now.
pane_shows() {
  if [ -z "$pane_client" ] || ! kill -0 "$pane_client" 2>/dev/null; then
    pane_attach || { pane_close; return 1; }
  fi
  if ! echo "capture-pane -p -t bench" >&"$pane_in" 2>/dev/null || ! pane_read; then
    pane_close
    return 1
  fi
  [[ "$PANE" == *"$1"* ]]
}

# Sends keys to the pane as tmux send-keys takes them, through the control
# client (a tmux process per call took about 30 ms to start, all of which
# counted as the program's time).
pane_keys() {
  if [ -z "$pane_client" ] || ! kill -0 "$pane_client" 2>/dev/null; then
    pane_attach || { pane_close; tmux -L "$server" send-keys -t bench "$@"; return; }
  fi
  local quoted="" key
  for key in "$@"; do quoted+=" '${key//\'/\'\\\'\'}'"; done
  echo "send-keys -t bench$quoted" >&"$pane_in" 2>/dev/null && pane_read
}

# The pause between two looks: a read that nothing answers (no sleep
# process), 1 ms at first and longer the longer the wait, up to 8 ms
# (PANE_MAX_PAUSE, where a figure of a few milliseconds must be seen to
# the millisecond), so that a long wait does not take the processor from
# what it waits for and a short one is seen within about a millisecond.
pane_pause() {  # milliseconds
  if [ -n "$pane_client" ]; then
    read -r -t "0.00$1" -u "$pane_idle" _ 2>/dev/null
  else
    sleep "0.00$1"
  fi
}

# Polls the pane until it shows text (wait_for) or no longer does
# (wait_gone); at most 60 seconds (or the seconds wait_for is given), a
# failure then.
wait_for() {  # text [seconds]
  local deadline=$(( ${EPOCHREALTIME/./} + ${2:-60} * 1000000 )) pause=1
  while (( ${EPOCHREALTIME/./} < deadline )); do
    pane_shows "$1" && return 0
    pane_pause "$pause"
    (( pause < ${PANE_MAX_PAUSE:-8} )) && pause=$(( pause * 2 ))
  done
  return 1
}
wait_gone() {
  local deadline=$(( ${EPOCHREALTIME/./} + 60000000 )) pause=1
  while (( ${EPOCHREALTIME/./} < deadline )); do
    pane_shows "$1" || return 0
    pane_pause "$pause"
    (( pause < ${PANE_MAX_PAUSE:-8} )) && pause=$(( pause * 2 ))
  done
  return 1
}

# Sends keys and takes the time until the pane shows text (keys_then_shown)
# or no longer does (keys_then_gone): TOOK, in milliseconds; -1 and false
# when that did not come within a minute.
keys_then_shown() {  # text, keys...
  local text=$1 t0
  shift
  stamp; t0=$STAMP
  pane_keys "$@"
  wait_for "$text" || { TOOK=-1; return 1; }
  stamp; TOOK=$(( STAMP - t0 ))
}
keys_then_gone() {  # text, keys...
  local text=$1 t0
  shift
  stamp; t0=$STAMP
  pane_keys "$@"
  wait_gone "$text" || { TOOK=-1; return 1; }
  stamp; TOOK=$(( STAMP - t0 ))
}
