#!/usr/bin/env bash
# make windows-bench: the first frame of a folder of 10,000 entries and the
# cost of a Down key, the Windows build under Wine beside the Linux build on
# the very same folder, as ratios; beside them the bare Win32 loops (the
# calls the Windows build makes, without the program) under Wine, so that
# Wine's own cost shows. A figure missing fails the run.
#
#     bench/wine/compare.sh build build-windows
set -u
linux_build="$1"
windows_build="$2"
here="$(cd "$(dirname "$0")" && pwd)"
root=$(mktemp -d "${TMPDIR:-/tmp}/zavro-wine-bench.XXXXXX")
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zavro-wine.XXXXXX")
trap 'WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1; rm -rf "$root" "$prefix"' EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine wineboot -i >/dev/null 2>&1

linux=$("$linux_build/bench-frame" --keep "$root") || { echo "$linux"; echo "the Linux benchmark failed"; exit 1; }
# Wine shows the Linux root as drive Z:.
windows=$(wine "$windows_build/bench-frame.exe" --use "Z:${root//\//\\}" 2>/dev/null | tr -d '\r') ||
  { echo "$windows"; echo "the Windows benchmark failed under Wine"; exit 1; }

figure() { awk -v name="$2" '$1 == name { print $2 }' <<<"$1"; }
status=0
for name in first-frame down-key floor bare-find-walk bare-pattern-search bare-write-lines bare-key; do
  value=$(figure "$windows" "$name")
  if [ -z "$value" ]; then echo "$name: no figure from the Windows build under Wine"; status=1; fi
done
for name in first-frame down-key floor; do
  if [ -z "$(figure "$linux" "$name")" ]; then echo "$name: no figure from the Linux build"; status=1; fi
done
[ $status = 0 ] || { echo "$linux"; echo "$windows"; exit 1; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
row() {
  local label="$1" name="$2" w l
  w=$(figure "$windows" "$name"); l=$(figure "$linux" "$name")
  printf "%-34s under Wine %9s ms   Linux %9s ms   = %6sx\n" "$label" "$w" "$l" "$(ratio "$w" "$l")"
}
echo "10,000 entries, the same folder ($root), both builds on the virtual console:"
row "first frame" first-frame
row "a Down key" down-key
row "floor (walk and examine each entry)" floor
echo "bare Win32 loops under Wine (the Windows build's calls without the program):"
for name in bare-find-walk bare-pattern-search bare-write-lines bare-key; do
  printf "  %-32s %9s ms\n" "$name" "$(figure "$windows" "$name")"
done
grep '^note:' <<<"$windows" || true
