#!/usr/bin/env bash
# `make install` into a temporary DESTDIR, then: every file is in its place,
# both manual pages render at 80 columns without a warning and without a
# line wider than the terminal, the shells accept the installed functions
# and find them where they are installed, the installed program starts in
# tmux and the installed bash function lands in the last folder after 'x';
# `make uninstall` then leaves none of the program's files. A part whose
# tool is missing is skipped with a message.
#
#     tests/install/install_test.sh SOURCE_DIR BUILD_DIR
set -u

source_dir=$1
build_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/zavro-install-test.XXXXXX")
root=$work/root
prefix=/usr/local
installed=$root$prefix
tmux_server="tmux -L zavro-install-$$ -f /dev/null"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
have() { command -v "$1" >/dev/null 2>&1; }

cleanup() {
  have tmux && $tmux_server kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# make runs inside ctest, which may run inside make: the outer make's job
# server is not this one's.
run_make() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$source_dir" \
    BUILD="$build_dir" DESTDIR="$root" PREFIX="$prefix" "$@"
}

# --- install -----------------------------------------------------------------

if ! run_make install >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "make install failed"
  exit 1
fi

programs=(bin/zavro bin/zavro-cmd)
functions=(share/zavro/zavro.bash share/zsh/site-functions/zavro share/fish/vendor_functions.d/zavro.fish)
pages=(share/man/man1/zavro.1 share/man/man1/zavro-cmd.1)
for file in "${programs[@]}"; do
  [ -x "$installed/$file" ] || fail "$file is not installed as a program"
done
for file in "${functions[@]}"; do
  [ -f "$installed/$file" ] || fail "$file is not installed"
done
if have readelf; then
  for file in "${programs[@]}"; do
    readelf -S "$installed/$file" | grep -q '\.symtab' && fail "$file is installed with its symbols (not stripped)"
  done
else
  echo "skipped: whether the programs are stripped (readelf is not installed)"
fi

# --help and --version answer without starting the browser (no terminal here).
usage=$("$installed/bin/zavro" --help </dev/null 2>&1) || fail "zavro --help ends with $?"
grep -q "^Gebruik: zavro \[map\]" <<<"$usage" || fail "zavro --help says: $usage"
version=$("$installed/bin/zavro" --version </dev/null 2>&1) || fail "zavro --version ends with $?"
grep -Eq "^zavro [0-9]+\.[0-9]+\.[0-9]+$" <<<"$version" || fail "zavro --version says: $version"

# Without GoogleTest the build still configures, with the program and its
# interpreter and no test program among its targets.
if have cmake && have ninja; then
  if cmake -S "$source_dir" -B "$work/no-gtest" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/no-gtest.log" 2>&1; then
    targets=$(ninja -C "$work/no-gtest" -t targets all)
    grep -q "^zavro:" <<<"$targets" && grep -q "^zavro-cmd:" <<<"$targets" ||
      fail "without GoogleTest the build has no zavro or zavro-cmd"
    grep -q "^test_" <<<"$targets" && fail "without GoogleTest the build still has test programs"
  else
    cat "$work/no-gtest.log"
    fail "without GoogleTest the build does not configure"
  fi
fi
if have scdoc; then
  for file in "${pages[@]}"; do
    [ -f "$installed/$file" ] || fail "$file is not installed"
  done
else
  echo "skipped: the manual pages (scdoc is not installed)"
  grep -q "not installed: .*zavro.1 " "$work/install.log" || fail "make install does not say that zavro.1 is missing"
fi

# --- manual pages --------------------------------------------------------------

if have scdoc && have man; then
  for file in "${pages[@]}"; do
    for locale in C.UTF-8 C; do
      rendered=$(MANWIDTH=80 LC_ALL=$locale man --warnings -l "$installed/$file" 2>"$work/warnings")
      [ -s "$work/warnings" ] && fail "$file under $locale: $(cat "$work/warnings")"
      [ -n "$rendered" ] || fail "$file under $locale renders nothing"
    done
    widest=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$installed/$file" 2>/dev/null | LC_ALL=C.UTF-8 wc -L)
    [ "$widest" -le 80 ] || fail "$file has a line of $widest columns at MANWIDTH=80"
  done
elif have scdoc; then
  echo "skipped: rendering the manual pages (man is not installed)"
fi

# --- shell functions -----------------------------------------------------------

bash -n "$installed/share/zavro/zavro.bash" || fail "bash -n rejects zavro.bash"

if have zsh; then
  zsh_file=$installed/share/zsh/site-functions/zavro
  zsh -n "$zsh_file" || fail "zsh -n rejects the zsh function"
  # Autoloaded from its folder, the file must define the function itself,
  # not become the body of a function that would only define it.
  definition=$(zsh -f -c "fpath=('${zsh_file%/*}' \$fpath); autoload -Uz zavro; autoload +X zavro && functions zavro")
  [ "$(grep -c 'zavro () {' <<<"$definition")" = 1 ] && grep -q mktemp <<<"$definition" ||
    fail "zsh does not autoload the function from site-functions: $definition"
else
  echo "skipped: the zsh function (zsh is not installed)"
fi

if have fish; then
  fish_file=$installed/share/fish/vendor_functions.d/zavro.fish
  fish -n "$fish_file" || fail "fish -n rejects zavro.fish"
  fish --no-config -c "set -p fish_function_path '${fish_file%/*}'; functions -q zavro" ||
    fail "fish does not find the function in vendor_functions.d"
else
  echo "skipped: the fish function (fish is not installed)"
fi

# --- the installed program -------------------------------------------------------

mkdir -p "$work/c/work/sub dir" "$work/c/Temp" "$work/c/AppData"
chmod 700 "$work/c/Temp"
environment=(-u ZAVRO_LANG -u ZAVRO_CD_FILE -u temp -u TEMP -u appdata -u APPDATA
             "PATH=$installed/bin:$PATH" "ZAVRO_DRIVES=C=$work/c" "TMPDIR=$work/c/Temp"
             "XDG_CONFIG_HOME=$work/c/AppData" ZAVRO_CODEPAGE=850 LANG=C.UTF-8 TERM=xterm-256color)

said=$(cd "$work/c/work" && env "${environment[@]}" zavro-cmd 'echo hallo' 2>&1)
[ "$said" = hallo ] || fail "the installed zavro-cmd says: $said"

# Polls the pane until it shows (or, with "gone", no longer shows) text,
# for at most ten seconds.
wait_for() {
  local text=$1 shown=${2:-shown}
  for _ in $(seq 500); do
    if $tmux_server capture-pane -p | grep -qF -- "$text"; then
      [ "$shown" = shown ] && return 0
    elif [ "$shown" = gone ]; then
      return 0
    fi
    sleep 0.02
  done
  return 1
}
type_line() {
  $tmux_server send-keys -l "$1"
  $tmux_server send-keys Enter
}

if have tmux; then
  quoted_env=$(printf "'%s' " "${environment[@]}")
  $tmux_server new-session -d -x 80 -y 25 -c "$work/c/work" "env $quoted_env PS1='\$ ' bash --norc --noprofile"
  if ! wait_for '$'; then
    fail "no shell in tmux"
  else
    type_line ". '$installed/share/zavro/zavro.bash'"
    type_line "zavro"
    if ! wait_for ' Map van C:\work\'; then
      fail "the installed zavro does not start: $($tmux_server capture-pane -p)"
    else
      $tmux_server send-keys Down Enter
      wait_for ' Map van C:\work\sub dir\' || fail "Enter on 'sub dir' shows: $($tmux_server capture-pane -p)"
      $tmux_server send-keys x
      wait_for 'Map van' gone || fail "x does not end zavro"
      type_line "pwd"
      wait_for "$work/c/work/sub dir" ||
        fail "after x the shell is not in the last folder: $($tmux_server capture-pane -p)"
    fi
  fi
else
  echo "skipped: the program in a terminal (tmux is not installed)"
fi

# --- uninstall -----------------------------------------------------------------

if ! run_make uninstall >"$work/uninstall.log" 2>&1; then
  cat "$work/uninstall.log"
  fail "make uninstall failed"
fi
left=$(find "$root" \( -type f -o -type l \) -print)
[ -z "$left" ] || fail "make uninstall left: $left"
[ ! -e "$installed/share/zavro" ] || fail "make uninstall left the folder share/zavro"

[ "$failures" = 0 ] || exit 1
echo "make install and make uninstall: all checks passed"
