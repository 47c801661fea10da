#!/usr/bin/env bash
# The Win32 console backend under Wine in tmux, where the pane is the
# console: the console demo's text and colours show where it wrote them,
# keys sent through tmux arrive as key events and are decoded, the code page
# follows ZAVRO_CODEPAGE, every end gives the console back to the shell, and
# without a console the program refuses at once. Skips (77) without wine or
# tmux.
#
#     tests/windows/console_wine_test.sh BUILD_DIR CASE
#     CASE: text keys codepage ends backend refused
set -u
build=$1
case_name=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
run="$source_dir/cmake/wine-run.sh"
demo="$build/console-demo.exe"
socket="zavro-wine-$$-$case_name"
source "$source_dir/tests/windows/wine_pane.sh"
cleanup() { tmux_ kill-server 2>/dev/null; }
trap cleanup EXIT

# Starts the demo under environment in an 80 x 25 pane of a shell that
# prints the demo's exit code when it ends.
start_demo() {
  tmux_ new-session -d -x 80 -y 25 "env -u ZAVRO_CODEPAGE PS1='$ ' sh"
  tmux_ send-keys "$* '$run' '$demo'; echo \"ended with \$?\"" Enter
  pane_shows "press keys, q ends" || { fail "the demo did not start"; tmux_ capture-pane -p; exit 1; }
}

# Sends a key and waits for the demo's line of the n-th key.
key_shows() {
  local key=$1 expected=$2
  tmux_ send-keys "$key"
  pane_shows "$expected" || fail "$key: expected \"$expected\", row 10 shows \"$(row 10)\""
}

ended_with() {
  pane_shows "ended with $1" || fail "expected the end with $1: $(tmux_ capture-pane -p | grep 'ended with')"
}

case $case_name in
  text)
    start_demo ZAVRO_CODEPAGE=850
    [ "$(row 3)" = "    yellow on blue" ] || fail "row 3 shows \"$(row 3)\""
    [ "$(row 6)" = "    chars: ë é │" ] || fail "row 6 shows \"$(row 6)\""
    # 14 on 1 is bright yellow on blue, 12 on 0 bright red on black, the
    # header 11 on 5 light cyan on magenta.
    row 3 -e | grep -qF $'\e[44m' || fail "row 3 is not on blue: $(row 3 -e | cat -v)"
    row 3 -e | grep -qF $'\e[93myellow on blue' || fail "row 3 is not bright yellow: $(row 3 -e | cat -v)"
    row 4 -e | grep -qF $'\e[91m\e[40mlight red' || fail "row 4 is not bright red on black: $(row 4 -e | cat -v)"
    row 1 -e | grep -qF $'\e[96m\e[45m Console demo' || fail "row 1 is not light cyan on magenta: $(row 1 -e | cat -v)"
    tmux_ send-keys q
    ended_with 0
    ;;
  keys)
    start_demo ZAVRO_CODEPAGE=850
    key_shows Down "key 1: Down"
    key_shows S-Down "key 2: Down +Shift"
    key_shows S-Up "key 3: Up +Shift"
    key_shows F1 "key 4: F1"
    key_shows F12 "key 5: F12"
    key_shows C-Left "key 6: C-Left"
    key_shows M-x "key 7: scan 45"
    key_shows PPage "key 8: PgUp"
    key_shows DC "key 9: Del"
    key_shows BTab "key 10: S-Tab +Shift"
    key_shows Escape "key 11: Esc"
    # Ctrl+L is the console's own: the screen is drawn again, no key comes.
    tmux_ send-keys C-l
    key_shows Enter "key 12: Enter"
    key_shows ë "key 13: 'ë'"
    tmux_ send-keys q
    ended_with 0
    ;;
  codepage)
    # A character code page 850 has comes as its byte there (the keys
    # case); in 65001 as a character key, with its UTF-8.
    start_demo ZAVRO_CODEPAGE=65001
    key_shows ë "key 1: char 'ë'"
    key_shows a "key 2: 'a'"
    tmux_ send-keys q
    ended_with 0
    # Without ZAVRO_CODEPAGE the console's own code page counts: 65001
    # after chcp 65001, else 850.
    tmux_ send-keys "clear; '$run' cmd /c 'chcp 65001 >nul & Z:${demo//\//\\}'; echo \"ended with \$?\"" Enter
    pane_shows "press keys, q ends" || fail "the demo did not start after chcp"
    key_shows ë "key 1: char 'ë'"
    tmux_ send-keys q
    pane_shows "ended with" || fail "the demo did not end after chcp"
    tmux_ send-keys "clear; '$run' '$demo'; echo \"ended with \$?\"" Enter
    pane_shows "press keys, q ends" || fail "the demo did not start again"
    key_shows ë "key 1: 'ë'"
    tmux_ send-keys q
    ended_with 0
    ;;
  ends)
    # Ctrl+C ends at once; an abort ends through the run-time's handler;
    # the shell takes typed commands after either.
    start_demo ZAVRO_CODEPAGE=850
    tmux_ send-keys C-c
    pane_shows "ended with" || fail "Ctrl+C did not end the demo"
    tmux_ send-keys "clear; echo back-in-the-shell" Enter
    pane_shows "back-in-the-shell" || fail "the shell took no command after Ctrl+C"
    tmux_ send-keys "clear; ZAVRO_CODEPAGE=850 '$run' '$demo'; echo \"ended with \$?\"" Enter
    pane_shows "press keys, q ends" || fail "the demo did not start again"
    tmux_ send-keys A
    pane_shows "ended with 3" || fail "an abort did not end the demo with 3: $(tmux_ capture-pane -p | grep 'ended with')"
    ;;
  backend)
    # The backend's own tests need a console: the pane is one.
    results=$(mktemp -d)
    tmux_ new-session -d -x 80 -y 25 "env -u ZAVRO_CODEPAGE PS1='$ ' sh"
    tmux_ send-keys "'$run' '$build/test_console_win32.exe' --gtest_output=xml:'Z:${results//\//\\}\\results.xml'; echo \"ended with \$?\"" Enter
    pane_shows "ended with" || fail "the backend tests did not end"
    ended_with 0
    if [ -f "$results/results.xml" ]; then
      grep -oE '<testcase name="[^"]*"|<skipped message="[^"]*"|<failure message="[^"]*"' "$results/results.xml"
    else
      fail "no results"
    fi
    rm -rf "$results"
    ;;
  refused)
    # Output to a file: no console, so the demo refuses before drawing.
    out=$(mktemp)
    err=$(mktemp)
    "$run" "$demo" >"$out" 2>"$err" </dev/null
    status=$?
    [ $status = 1 ] || fail "exit code $status without a console"
    grep -qF "zavro: needs a console for its input and output" "$err" || fail "no message: $(cat "$err")"
    [ ! -s "$out" ] || fail "it wrote to the file: $(cat -v "$out" | head -3)"
    rm -f "$out" "$err"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
if [ $failures -gt 0 ]; then
  echo "screen:"
  tmux_ capture-pane -p 2>/dev/null
  exit 1
fi
echo "passed: $case_name"
