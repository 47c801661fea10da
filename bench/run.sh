#!/usr/bin/env bash
# Runs every benchmark: the build's bench-* programs, then the bench/*.sh
# scripts, each given the build folder; prints what each one reports.
set -u
build="${1:-build}"
here="$(cd "$(dirname "$0")" && pwd)"
status=0
for program in "$build"/bench-*; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" || status=1
done
for script in "$here"/*.sh; do
  [ "$(basename "$script")" = run.sh ] && continue
  echo "== $(basename "$script")"
  bash "$script" "$build" || status=1
done
exit $status
