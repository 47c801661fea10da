# What the benchmarks that drive the real program in tmux share: a clock in
# milliseconds and bounded waits on the pane of the session "bench" of the
# tmux server named by $server. Sourced by the scripts, never run alone.
#
#     server="zavro-bench-$$"
#     . "$(dirname "$0")/lib/tmux_pane.sh"
#     tmux -L "$server" new-session -d -s bench -x 80 -y 25 "$program"
#     wait_for "verslag-000000" || echo "the panel never showed"

milliseconds() { echo $(( $(date +%s%N) / 1000000 )); }

pane_shows() { tmux -L "$server" capture-pane -p -t bench 2>/dev/null | grep -qF -- "$1"; }

# Polls the pane until it shows text (wait_for) or no longer does
# (wait_gone); at most 60 seconds, a failure then.
wait_for() {
  local deadline=$(( $(milliseconds) + 60000 ))
  while [ "$(milliseconds)" -lt "$deadline" ]; do
    pane_shows "$1" && return 0
    sleep 0.002
  done
  return 1
}
wait_gone() {
  local deadline=$(( $(milliseconds) + 60000 ))
  while [ "$(milliseconds)" -lt "$deadline" ]; do
    pane_shows "$1" || return 0
    sleep 0.002
  done
  return 1
}
