#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time from its corpus
# in tests/fuzz/corpus/NAME, with a fixed seed. The corpus is only read: new
# inputs go to BUILD/found/NAME. Prints the inputs each target ran; a crash
# stops the run with the target's report, its input kept as
# BUILD/found/crash-NAME-*.
#
#     tests/fuzz/run.sh build-fuzz 10     # ten seconds a target
set -euo pipefail
build="$(cd "${1:-build-fuzz}" && pwd)"  # absolute: a target works in a folder of its own
seconds="${2:-10}"
here="$(cd "$(dirname "$0")" && pwd)"
status=0
for target in "$build"/fuzz-*; do
  [ -x "$target" ] || continue
  name="${target##*/fuzz-}"
  corpus="$here/corpus/$name"
  found="$build/found/$name"
  mkdir -p "$corpus" "$found"
  log="$build/found/$name.log"
  # The target's throwaway drives go here, and go with the folder.
  scratch="$build/found/$name.tmp"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  if TMPDIR="$scratch" "$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=4096 \
       -artifact_prefix="$build/found/crash-$name-" -print_final_stats=1 "$found" "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz-$name: ${runs:-?} inputs, no crash"
  else
    echo "fuzz-$name: CRASH"
    tail -n 60 "$log"
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
