#!/bin/sh
# Runs a program (inside run-in-namespace.sh) beside a second network namespace for the phone,
# joined to this one by a veth pair: 198.18.0.1/30 here (the host's side), 198.18.0.2/30 there.
# The phone's side has its own Xvfb display with openbox and its own D-Bus session with an
# unlocked gnome-keyring, so a phone's credential store is real and outlives a phone restart.
# The program finds the phone's side in its environment:
#   BRUNELD_PHONE_NETNS       the namespace file to enter (setns) for a phone-side process
#   BRUNELD_PHONE_DISPLAY     DISPLAY and XAUTHORITY of the phone's screen
#   BRUNELD_PHONE_XAUTHORITY
#   BRUNELD_PHONE_BUS         DBUS_SESSION_BUS_ADDRESS of the phone's session
# When this machine cannot make the namespace or the link, BRUNELD_PHONE_SIDE_ERROR says why
# and the program runs without the phone's side (its tests skip).
set -eu
ip_tool=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
side=$(mktemp -d)
mkdir -p "$side/home" "$side/data" "$side/config" "$side/cache" "$side/run"
chmod 700 "$side/run"

fail() {
  BRUNELD_PHONE_SIDE_ERROR=$1
  export BRUNELD_PHONE_SIDE_ERROR
  echo "phone namespace: $1" >&2
}

wait_for() {
  tries=0
  while [ ! -s "$1" ] && [ $tries -lt 400 ]; do sleep 0.05; tries=$((tries + 1)); done
  [ -s "$1" ]
}

make_side() {
  unshare --net sh -c '"$0" link set lo up && exec sleep 100000' "$ip_tool" &
  holder=$!
  netns=/proc/$holder/ns/net
  # The holder's own namespace is in place once its file differs from ours.
  tries=0
  while [ "$(readlink "$netns" 2>/dev/null)" = "$(readlink /proc/self/ns/net)" ] && [ $tries -lt 100 ]; do
    sleep 0.02
    tries=$((tries + 1))
  done
  kill -0 "$holder" 2>/dev/null || { fail "unshare --net failed"; return 0; }
  inside() { nsenter --net="$netns" "$@"; }
  "$ip_tool" link add bruneld-host type veth peer name bruneld-phone netns "$holder" \
    || { fail "no veth pair (ip link add ... type veth)"; return 0; }
  "$ip_tool" addr add 198.18.0.1/30 dev bruneld-host
  "$ip_tool" link set bruneld-host up
  inside "$ip_tool" addr add 198.18.0.2/30 dev bruneld-phone
  inside "$ip_tool" link set bruneld-phone up

  # The phone's session bus and keyring; the keyring's files stay in this run's folder. Without
  # a password the daemon makes no login keyring, so there is no default collection to write to.
  inside env HOME="$side/home" XDG_DATA_HOME="$side/data" XDG_CONFIG_HOME="$side/config" \
    XDG_CACHE_HOME="$side/cache" XDG_RUNTIME_DIR="$side/run" \
    dbus-run-session -- sh -c '
      printf "road" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
      printf "%s\n" "$DBUS_SESSION_BUS_ADDRESS" > "$0/bus.tmp" && mv "$0/bus.tmp" "$0/bus"
      exec sleep 100000' "$side" 2>"$side/bus.log" &
  # The phone's screen, tall enough for the phone's window with its title bar.
  inside env BRUNELD_XVFB_SCREEN=1280x1024x24 "$here/../x11/run-with-openbox.sh" sh -c '
      printf "%s\n%s\n" "$DISPLAY" "${XAUTHORITY:-}" > "$0/display.tmp" && mv "$0/display.tmp" "$0/display"
      exec sleep 100000' "$side" 2>"$side/display.log" &

  wait_for "$side/bus" || { cat "$side/bus.log" >&2; echo "phone namespace: no session bus with a keyring" >&2; exit 1; }
  wait_for "$side/display" || { cat "$side/display.log" >&2; echo "phone namespace: no X display" >&2; exit 1; }
  BRUNELD_PHONE_NETNS=$netns
  BRUNELD_PHONE_BUS=$(cat "$side/bus")
  BRUNELD_PHONE_DISPLAY=$(sed -n 1p "$side/display")
  BRUNELD_PHONE_XAUTHORITY=$(sed -n 2p "$side/display")
  export BRUNELD_PHONE_NETNS BRUNELD_PHONE_BUS BRUNELD_PHONE_DISPLAY BRUNELD_PHONE_XAUTHORITY
}

make_side
status=0
"$@" || status=$?
# run-in-namespace.sh ends what is left (the holder, the phone's X server and bus).
rm -rf "$side"
exit $status
