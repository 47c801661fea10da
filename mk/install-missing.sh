#!/bin/sh
# Installs the Debian packages of the tools named that are missing, with
# apt-get when run as root. Each argument is TOOL:PACKAGE; a TOOL beginning
# with "/" is a file that must exist, any other a command on PATH.
#
#     sh mk/install-missing.sh tmux:tmux zsh:zsh             # their tests skip without them
#     sh mk/install-missing.sh --needed wine:wine            # the build stops without them
#
# Without --needed a package that cannot be had only means that the tests
# using it skip; with it, that the build cannot go on (exit status 1).
needed=""
if [ "${1:-}" = --needed ]; then needed=1; shift; fi
missing=""
for pair in "$@"; do
  tool=${pair%%:*}
  if [ "${tool#/}" != "$tool" ]; then [ -e "$tool" ]; else command -v "$tool" >/dev/null 2>&1; fi ||
    missing="$missing ${pair#*:}"
done
[ -n "$missing" ] || exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing:$missing"
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing >/dev/null 2>&1 ||
    { apt-get update >/dev/null 2>&1 &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing >/dev/null 2>&1; } ||
    { if [ -n "$needed" ]; then echo "could not install:$missing (the Windows build needs them)"; exit 1; fi
      echo "could not install:$missing (their tests skip)"; }
elif [ -n "$needed" ]; then
  echo "the Windows build needs the Debian packages:$missing (install them as root)"
  exit 1
else
  echo "not installed:$missing (their tests skip)"
fi
