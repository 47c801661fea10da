#!/usr/bin/env bash
# Bytes the terminal backend sends for a panel frame: the first paint, a
# cursor-bar move (two rows change) and a full repaint, on an xterm.
set -eu
build="${1:-build}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
TERM=xterm-256color LANG=C.UTF-8 "$build/console-demo" --bench "$out" </dev/null
