#!/bin/sh
# Runs a program on a fresh Xvfb display with openbox as its window manager. Openbox runs its
# startup command once it manages windows; windows mapped before that would stay unmanaged.
# BRUNELD_XVFB_SCREEN sets the screen (default 1280x800x24; the phone's window needs more height).
set -eu
exec xvfb-run -a -s "-screen 0 ${BRUNELD_XVFB_SCREEN:-1280x800x24} -nolisten tcp" sh -c '
  ready=$(mktemp -u)
  openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 & wm=$!
  tries=0
  while [ ! -e "$ready" ] && [ $tries -lt 200 ]; do sleep 0.05; tries=$((tries + 1)); done
  rm -f "$ready"
  status=0
  "$@" || status=$?
  kill "$wm" 2>/dev/null || true
  exit $status' sh "$@"
