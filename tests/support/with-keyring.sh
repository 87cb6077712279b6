#!/bin/sh
# Runs a program on a D-Bus session of its own with an unlocked gnome-keyring, its files in a
# temporary folder, so a test reaches a real credential store and never the user's. The program
# finds BRUNELD_TEST_KEYRING=1 in its environment.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/config" "$home/cache" "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/run"
unset DISPLAY
# With a password the daemon makes the login keyring, the default collection written to.
dbus-run-session -- sh -c '
  printf "test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
  BRUNELD_TEST_KEYRING=1 "$@"' sh "$@"
