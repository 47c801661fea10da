#!/usr/bin/env bash
# Runs a Windows program under Wine, for ctest and GoogleTest's discovery
# (the cross-compiling emulator of cmake/mingw-w64.cmake): headless, quiet,
# in the Wine prefix WINEPREFIX names when it is made already (make
# windows-test makes one per run), else in one of its own made for this
# run and removed after it.
#
#     cmake/wine-run.sh build-windows/test_console.exe --gtest_filter='*'
set -u
export WINEDEBUG=-all
# No Mono and no Gecko: a console program needs neither, and looking for
# them costs seconds at every boot.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if ! command -v wine >/dev/null 2>&1; then
  echo "wine is not installed: install the Debian packages wine and wine64 (make windows-test does so as root)" >&2
  exit 1
fi
own=""
if [ -z "${WINEPREFIX:-}" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
  own=$(mktemp -d "${TMPDIR:-/tmp}/zavro-wine.XXXXXX")
  export WINEPREFIX="$own"
  wine wineboot -i >/dev/null 2>&1
fi
wine "$@"
status=$?
if [ -n "$own" ]; then
  wineserver -k >/dev/null 2>&1
  rm -rf "$own"
fi
exit $status
