#!/usr/bin/env bash
# zavro.exe as a user meets it: under Wine in a tmux pane (the console),
# browsing a folder that is a drive of its own. The panel, F1, a copy with
# 'k' "1" and 'p', a view, a delete, Ctrl+O's shell, and 'x', which leaves
# the exit batch ZV105-0$.bat with the cd line of the folder shown. Skips
# (77) without wine or tmux.
#
#     tests/windows/zavro_wine_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
run="$source_dir/cmake/wine-run.sh"
socket="zavro-wine-session-$$"
source "$source_dir/tests/windows/wine_pane.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/zavro-wine-session.XXXXXX")

# The run's Wine prefix (make windows-test makes one), else one of the
# test's own.
own_prefix=""
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ -z "${WINEPREFIX:-}" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
  own_prefix="$work/prefix"
  export WINEPREFIX="$own_prefix"
  wine wineboot -i >/dev/null 2>&1
fi
cleanup() {
  tmux_ kill-server 2>/dev/null
  [ -n "$own_prefix" ] && wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The folder browsed is drive M: through the drive map, as in the other
# tests' sandboxes: a link put into a prefix whose server runs already is
# not a drive to its programs until the server starts again.
mkdir -p "$work/map/doel"
printf 'regel een\r\nregel twee\r\n' >"$work/map/a.txt"
echo weg >"$work/map/b & c.txt"
drive=M
windows_path() { echo "Z:${1//\//\\}"; }

pane_lacks() {
  for _ in $(seq 1 600); do
    if ! tmux_ capture-pane -p | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  return 1
}
row_shows() {
  for _ in $(seq 1 600); do
    if row "$1" | grep -qF -- "$2"; then return 0; fi
    sleep 0.05
  done
  return 1
}
# The cursor's row is drawn on white.
cursor_on() {
  for _ in $(seq 1 600); do
    if row "$1" -e | grep -qF $'\e[47m'; then return 0; fi
    sleep 0.05
  done
  fail "the cursor is not on row $1 ($(row "$1"))"
}
step() { echo "step: $*"; }

tmux_ new-session -d -x 80 -y 25 "env -u ZAVRO_CODEPAGE -u ZAVRO_DRIVES PS1='$ ' sh"
# The temp folder the program chooses (Wine gives its programs the
# prefix's own TEMP, whatever the shell's is): the exit batch lands there.
temp=$(winepath -u "$(cd "$work" && "$run" "$build/zavro-cmd.exe" 'echo %temp%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -d "$temp" ] || { echo "FAILED: zavro-cmd.exe names no temp folder ($temp)"; exit 1; }
batch="$temp/ZV105-0\$.bat"
rm -f "$batch"

tmux_ send-keys "cd '$work' && ZAVRO_DRIVES='$drive=$(windows_path "$work/map")' ZAVRO_CODEPAGE=850 '$run' '$build/zavro.exe' '$drive:\\' 2>'$work/wine-said.txt'; echo \"ended with \$?\"" Enter

step "the panel"
pane_shows " Map van $drive:\\" || { fail "zavro.exe did not show the folder"; tmux_ capture-pane -p; exit 1; }
pane_shows "<DIR>       doel" || fail "the panel shows no entries"
row 2 | grep -qF " a.txt" || fail "row 2 shows \"$(row 2)\""
row 3 | grep -qF " b & c.txt" || fail "row 3 shows \"$(row 3)\""
row 4 | grep -qF "<DIR>       doel" || fail "row 4 shows \"$(row 4)\""
cursor_on 2

step "F1"
tmux_ send-keys F1
pane_shows "Afsluiten in huidige map" || fail "F1 showed no help"
tmux_ send-keys Escape
pane_lacks "Afsluiten in huidige map" || fail "a key did not close the help"
pane_shows "<DIR>       doel" || fail "after the help the panel shows no entries"
row 2 | grep -qF " a.txt" || fail "after the help row 2 shows \"$(row 2)\""

step "a copy with 'k' \"1\" and 'p'"
tmux_ send-keys k
pane_shows "kopiëren naar:" || fail "k showed no copy box"
tmux_ send-keys 1
pane_lacks "kopiëren naar:" || fail "1 did not close the copy box"
tmux_ send-keys Down Down
cursor_on 4
tmux_ send-keys Enter
pane_shows " Map van $drive:\\doel\\" || fail "Enter did not open doel"
pane_lacks "b & c.txt" || fail "doel's listing is not drawn"
tmux_ send-keys p
for _ in $(seq 1 600); do
  cmp -s "$work/map/a.txt" "$work/map/doel/a.txt" && break
  sleep 0.05
done
cmp -s "$work/map/a.txt" "$work/map/doel/a.txt" || fail "doel\\a.txt is not a copy of a.txt"
# The folder shown stays the folder held once the copy is in it (under
# Wine its creation time moves with every entry made in it).
row_shows 3 " a.txt" || fail "p did not show the copy in doel: $(tmux_ capture-pane -p | head -3)"
# The cursor is on the copy the paste made.
cursor_on 3
tmux_ send-keys Up
cursor_on 2
tmux_ send-keys Enter
row_shows 4 "<DIR>       doel" || fail "the panel did not come back to $drive:\\"
tmux_ send-keys Up Up Up
cursor_on 2

step "a view"
tmux_ send-keys Enter
pane_shows " $drive:\\a.txt" || fail "Enter did not view a.txt"
pane_shows "regel twee" || fail "the viewer does not show the text"
tmux_ send-keys Escape
pane_shows " Map van $drive:\\" || fail "Escape did not leave the viewer"

step "a delete"
tmux_ send-keys Down
cursor_on 3
tmux_ send-keys d
pane_shows "wissen? (j/n)" || fail "d did not ask"
tmux_ send-keys j
pane_lacks "b & c.txt" || fail "the deleted file still shows"
[ ! -e "$work/map/b & c.txt" ] || fail "b & c.txt was not deleted"
[ -e "$work/map/a.txt" ] || fail "a.txt went too"

step "Ctrl+O's shell"
tmux_ send-keys C-o
pane_shows "map>" || fail "Ctrl+O showed no prompt in the folder shown"
tmux_ send-keys "echo shell-was-here" Enter
pane_shows "shell-was-here" || fail "the shell did not run a command"
tmux_ send-keys "exit" Enter
pane_lacks "shell-was-here" || fail "the panel did not come back after the shell"
row_shows 1 " Map van $drive:\\" || fail "the panel's header did not come back after the shell"

step "x in doel"
tmux_ send-keys Up Up Down
cursor_on 3
tmux_ send-keys Enter
pane_shows " Map van $drive:\\doel\\" || fail "Enter did not open doel"
tmux_ send-keys x
pane_shows "ended with 0" || fail "x did not end zavro.exe with 0"
expected=$(printf '@echo off\r\n%s:\r\ncd %s:\\doel\\\r\n' "$drive" "$drive")
if [ ! -f "$batch" ]; then
  fail "no exit batch in the temp folder $temp"
elif [ "$(cat "$batch")" != "$expected" ]; then
  fail "the exit batch holds: $(cat -A "$batch")"
fi
[ ! -e "$temp/ZV105-0\$.sh" ] || fail "a shell companion was written"

if [ $failures -gt 0 ]; then
  echo "screen:"
  tmux_ capture-pane -p 2>/dev/null
  exit 1
fi
echo "passed"
