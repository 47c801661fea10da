# What the Wine tests in a tmux pane share, sourced by each after it set
# socket (the name of its private tmux server): the check for wine and
# tmux (skip, 77, without them), fail and its count, and the pane read
# back.
#
#     socket="zavro-wine-$$"; source "$(dirname "$0")/wine_pane.sh"
#     pane_shows "press keys" || fail "the demo did not start"
for tool in wine tmux; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

tmux_() { tmux -L "$socket" -f /dev/null -u "$@"; }

# Polls the pane (capture-pane with the options given) for text, at most 30 s
# (Wine's first start in a fresh prefix takes seconds).
pane_shows() {
  local text=$1
  shift
  for _ in $(seq 1 600); do
    if tmux_ capture-pane -p "$@" | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  return 1
}

row() { tmux_ capture-pane -p -S $(($1 - 1)) -E $(($1 - 1)) "${@:2}"; }
