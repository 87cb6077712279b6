# The road part of bench/run (sourced by it inside run-in-namespace.sh and
# with-phone-namespace.sh, on the host's display): the host at 198.18.0.1 on this screen, the
# phone's test build at 198.18.0.2 on a screen of its own, paired from a picture of the host's
# screen, moved to the road profile and tapped $road_count times on its keystroke tile through
# XTest, then as often on a keystroke tile with a double-tap link. Writes the figures to
# $BRUNELD_ROAD_OUT for the table:
#   tap → key, for each tile: CLOCK_MONOTONIC at the XTest release (bruneld_xpointer) and at the
#     key line of the target window (x11_focus_window), the same kernel clock in both namespaces;
#   the raw data-channel round trip over the same link (the test phone's heartbeats from 198.18.0.2);
#   the phone's resident memory idle after its start and once the seed deck shows;
#   the phone's idle CPU over 18 s (a whole cycle of the backdrop, see bench/run) on the Pair tab
#     without a camera and once paired, on a page of static tiles, of gesture tiles (stick, wheel,
#     trackpad), of an LCD ticker alone, and of a timer it has started.

[ -z "${BRUNELD_PHONE_SIDE_ERROR:-}" ] || fail "no phone namespace: $BRUNELD_PHONE_SIDE_ERROR"
[ -n "${BRUNELD_ROAD_OUT:-}" ] || fail "no file for the road's figures"

# nsenter and env each exec the next program: what follows them keeps their process.
on_phone=(nsenter --net="$BRUNELD_PHONE_NETNS" env -u USERPROFILE -u WAYLAND_DISPLAY
  DISPLAY="$BRUNELD_PHONE_DISPLAY" XAUTHORITY="$BRUNELD_PHONE_XAUTHORITY"
  DBUS_SESSION_BUS_ADDRESS="$BRUNELD_PHONE_BUS" HOME="$work/phone/HOME" XDG_DATA_HOME="$work/phone/XDG_DATA_HOME"
  XDG_CONFIG_HOME="$work/phone/XDG_CONFIG_HOME" XDG_CACHE_HOME="$work/phone/XDG_CACHE_HOME" QT_QPA_PLATFORM=xcb)

mkdir -p "$work/bin" "$work/HOME" "$work/XDG_DATA_HOME" "$work/XDG_CONFIG_HOME" "$work/XDG_CACHE_HOME" \
  "$work/phone/HOME" "$work/phone/XDG_DATA_HOME" "$work/phone/XDG_CONFIG_HOME" "$work/phone/XDG_CACHE_HOME" \
  "$work/cwd/Profiles" "$work/phone/cwd"
cp "$build/tests/x11/x11_focus_window" "$work/bin/Photoshop.exe"
setsid "$work/bin/Photoshop.exe" Photoshop --keys >"$work/keys.log" 2>&1 &
pids+=($!)
disown
wait_for_line_re "$work/keys.log" '^[0-9]+$' 30 || fail "the target window did not appear"

# The road test's profile: a keystroke tile aimed at the target window, one with a double-tap
# link (its single tap waits out the double-tap interval), and a trackpad.
cat >"$work/cwd/Profiles/road.json" <<'JSON'
{"id":"prof-road","name":"Road test","gridRows":3,"gridColumns":5,"targetProcessName":"Photoshop.exe",
 "targetWindowTitle":"Photoshop","focusBeforeAction":true,
 "actions":[{"id":"act-road-keys","label":"Road keys","kind":"keystroke","payload":{"value":"ctrl+k"}},
  {"id":"act-road-linked","label":"Road linked","kind":"keystroke","payload":{"value":"ctrl+l"},
   "onDoubleTapActionId":"act-road-double"},
  {"id":"act-road-double","label":"Road double","kind":"keystroke","payload":{"value":"ctrl+j"}},
  {"id":"act-road-pad","label":"Road pad","kind":"keyLogic","payload":{"controlSurface":"trackpad","tapActionId":"",
   "tapToClick":true,"clickPressure":0.66,"gestureThreshold":34,"rowSpan":2,"columnSpan":2,"useCase":"magicTrackpad"}}]}
JSON
# The phone's idle pages: static tiles, the gesture tiles, an LCD ticker alone, a timer.
cat >"$work/cwd/Profiles/phone-static.json" <<JSON
{"id":"prof-phone-static","name":"Phone static","gridRows":3,"gridColumns":3,"actions":[$(key_tiles act-phone-static 4)]}
JSON
cat >"$work/cwd/Profiles/phone-gesture.json" <<'JSON'
{"id":"prof-phone-gesture","name":"Phone gestures","gridRows":4,"gridColumns":4,
 "actions":[{"id":"act-phone-stick","label":"Stick","kind":"keyLogic","payload":{"controlSurface":"stick3d","rowSpan":2,"columnSpan":2}},
  {"id":"act-phone-wheel","label":"Wheel","kind":"keyLogic","payload":{"controlSurface":"wheel","rowSpan":2,"columnSpan":2}},
  {"id":"act-phone-pad","label":"Pad","kind":"keyLogic","payload":{"controlSurface":"trackpad","tapActionId":"",
   "tapToClick":true,"clickPressure":0.66,"gestureThreshold":34,"rowSpan":2,"columnSpan":2,"useCase":"magicTrackpad"}}]}
JSON
cat >"$work/cwd/Profiles/phone-ticker.json" <<'JSON'
{"id":"prof-phone-ticker","name":"Phone ticker","gridRows":3,"gridColumns":3,
 "actions":[{"id":"act-phone-ticker","label":"Ticker","kind":"lcdTicker",
  "payload":{"source":"custom","text":"Bench ticker: the strip scrolls while nothing else moves","columnSpan":3}}]}
JSON
cat >"$work/cwd/Profiles/phone-timer.json" <<JSON
{"id":"prof-phone-timer","name":"Phone timer","gridRows":3,"gridColumns":3,
 "actions":[{"id":"act-phone-timer","label":"Phone timer","kind":"timer","payload":{"duration":900}},$(key_tiles act-phone-timer-key 3)]}
JSON
mkfifo "$work/host.in" "$work/phone.in"
exec 3<>"$work/host.in" 4<>"$work/phone.in"
(cd "$work/cwd" && exec env -u DBUS_SESSION_BUS_ADDRESS -u USERPROFILE -u WAYLAND_DISPLAY \
  HOME="$work/HOME" XDG_DATA_HOME="$work/XDG_DATA_HOME" XDG_CONFIG_HOME="$work/XDG_CONFIG_HOME" \
  XDG_CACHE_HOME="$work/XDG_CACHE_HOME" QT_QPA_PLATFORM=xcb BRUNELD_LAUNCHED_AT_MS="$(date +%s%3N)" \
  setsid "$build/tests/e2e/bruneld_e2e_host" <"$work/host.in" >"$work/host.log" 2>"$work/host.err") &
pids+=($!)
disown
wait_for_line "$work/host.log" "Signaling server started on wss://198.18.0.1:9876" 120 \
  || fail "the host did not serve on 198.18.0.1"
wait_for_line "$work/host.log" "QR ready after" 120 || fail "the host showed no readable QR code"
echo "grab-qr $work/pairing.png" >&3
wait_for_line "$work/host.log" "Screenshot written to $work/pairing.png" 30 || fail "no screenshot of the host"

(cd "$work/phone/cwd" && exec "${on_phone[@]}" setsid "$build/tests/e2e/bruneld_e2e_phone" \
  <"$work/phone.in" >"$work/phone-app.log" 2>"$work/phone-app.err") &
phone=$!
pids+=($phone)
disown
wait_for_line "$work/phone-app.log" "Window shown" 120 || fail "the phone showed no window"
sleep 3
phone_rss() { awk '/^VmRSS:/ {print $2}' "/proc/$phone/status"; }
phone_idle_kb=$(phone_rss)
phone_ticks() { awk '{print $14 + $15}' "/proc/$phone/stat"; }
phone_idle_cpu() { # prints: CPU ms, wall ms
  local c0 t0 c1 t1
  c0=$(phone_ticks); t0=$(date +%s%N)
  sleep 18 # a whole cycle of the backdrop's motion: see bench/run
  c1=$(phone_ticks); t1=$(date +%s%N)
  echo "$(((c1 - c0) * 1000 / $(getconf CLK_TCK))) $(((t1 - t0) / 1000000))"
}
declare -A phone_cpu=()
# The Pair tab at rest: a phone without a camera shows its panel and nothing moves but the
# backdrop (a camera still starting turns a spinner).
echo "no-camera" >&4
wait_for_line "$work/phone-app.log" "Camera missing" 30 || fail "the phone's camera could not be taken away"
sleep 2
phone_cpu[pair]=$(phone_idle_cpu)

# Asks the phone for a widget's rectangle; prints its centre "X Y".
phone_centre() {
  local label=$1 before tries=0
  before=$(grep -c -- "^Rect $label \|^No widget $label\$" "$work/phone-app.log" || true)
  echo "rect $label" >&4
  while [ "$(grep -c -- "^Rect $label \|^No widget $label\$" "$work/phone-app.log" || true)" -le "$before" ]; do
    tries=$((tries + 1))
    [ $tries -gt 1200 ] && return 1
    sleep 0.05
  done
  grep -- "^Rect $label \|^No widget $label\$" "$work/phone-app.log" | tail -n 1 \
    | awk '$1 == "Rect" {print $3 + int($5 / 2), $4 + int($6 / 2); found = 1} END {exit !found}'
}
xpointer() { "${on_phone[@]}" "$build/tests/e2e/bruneld_xpointer" "$@"; }
# The centre once two answers 300 ms apart agree: a screen just shown may still lay itself out.
phone_settled_centre() {
  local centre again tries=0
  centre=$(phone_centre "$1") || return 1
  while [ $tries -lt 20 ]; do
    sleep 0.3
    again=$(phone_centre "$1") || return 1
    [ "$again" = "$centre" ] && break
    centre=$again
    tries=$((tries + 1))
  done
  echo "$centre"
}
phone_tap() {
  local centre
  centre=$(phone_settled_centre "$1") || fail "the phone shows no $1"
  # shellcheck disable=SC2086
  xpointer tap $centre >/dev/null || fail "no tap on $1"
  sleep 0.4 # XTest under openbox: a move soon after a click can turn it into a drag
}

echo "camera $work/pairing.png" >&4
wait_for_line "$work/phone-app.log" "Camera showing $work/pairing.png" 30 || fail "the phone's camera did not take the picture"
wait_for_line "$work/host.log" "New device → waiting for host approval" 120 || fail "the host did not ask for approval"
echo "click Approve" >&3
phone_centre mobile-controller-deck >/dev/null || fail "the phone showed no deck"
sleep 3
phone_deck_kb=$(phone_rss)

phone_tap mobile-nav-settings
phone_tap settingsProfileToggle
phone_tap settingsProfileRow-prof-road
phone_tap mobile-nav-controller
# Taps a tile $road_count times, each once the key of the tap before has arrived; the releases'
# times go to the log.
key_count() { grep -c "\"keysym\":\"$1\",\"control\":true" "$work/keys.log" || true; } # KEYSYM
road_taps() { # TILE-ID KEYSYM LOG
  local centre i before tries
  centre=$(phone_settled_centre "deck-tile-$1") || fail "the phone shows no $1 tile"
  : >"$3"
  for ((i = 0; i < road_count; i++)); do
    before=$(key_count "$2")
    # shellcheck disable=SC2086
    xpointer tap $centre >>"$3" || fail "tap $i on $1 failed"
    tries=0
    while [ "$(key_count "$2")" -le "$before" ]; do
      tries=$((tries + 1))
      [ $tries -gt 2000 ] && fail "tap $i on $1 brought no key to the target window"
      sleep 0.005
    done
    sleep 0.15 # past the release's own settling before the next press
  done
}
road_taps act-road-keys k "$work/taps.log"
sleep 0.6 # the last tap's double-click interval is over
road_taps act-road-linked l "$work/taps-linked.log"
tap_load=$(cut -d' ' -f1-3 /proc/loadavg)

# Idle CPU of the phone on each page, the window shown and nothing touched.
phone_show_profile() { # PROFILE-ID TILE-ID: switches the deck and waits for the tile
  phone_tap mobile-nav-settings
  phone_tap settingsProfileToggle
  phone_tap "settingsProfileRow-$1"
  phone_tap mobile-nav-controller
  phone_settled_centre "deck-tile-$2" >/dev/null || fail "the phone shows no $2 tile"
  sleep 2 # the switch's message bar and the tiles' first frames are over
}
phone_tap mobile-nav-pair
sleep 2
phone_cpu[paired]=$(phone_idle_cpu)
phone_tap mobile-nav-controller
phone_show_profile prof-phone-static act-phone-static-1
phone_cpu[static]=$(phone_idle_cpu)
phone_tap mobile-nav-settings
sleep 2
phone_cpu[settings]=$(phone_idle_cpu)
phone_tap mobile-nav-controller
phone_show_profile prof-phone-gesture act-phone-pad
phone_cpu[gesture]=$(phone_idle_cpu)
phone_show_profile prof-phone-ticker act-phone-ticker
phone_cpu[ticker]=$(phone_idle_cpu)
phone_show_profile prof-phone-timer act-phone-timer
started=$(grep -c "Executing action: Phone timer" "$work/host.log" || true)
timer_centre=$(phone_settled_centre deck-tile-act-phone-timer) || fail "the phone shows no timer tile"
# shellcheck disable=SC2086
xpointer tap $timer_centre >/dev/null || fail "no tap on the timer"
tries=0
while [ "$(grep -c "Executing action: Phone timer" "$work/host.log" || true)" -le "$started" ]; do
  tries=$((tries + 1))
  [ $tries -gt 600 ] && fail "the phone's tap started no timer"
  sleep 0.05
done
sleep 2
phone_cpu[timer]=$(phone_idle_cpu)

# The raw round trip over the same link: the test phone from the phone's namespace, with the
# same pairing code (approval does not depend on it).
approvals=$(grep -c "New device → waiting for host approval" "$work/host.log")
"${on_phone[@]}" "$build/tests/tools/test_phone" --qr "$work/pairing.png" --device-id mob-road-ping \
  --device-name "Road ping phone" --candidate-address 198.18.0.2 pair wait-sync "pings:$road_count" disconnect \
  >"$work/phone.log" 2>"$work/phone.err" &
pinger=$!
tries=0
while [ "$(grep -c "New device → waiting for host approval" "$work/host.log")" -le "$approvals" ]; do
  tries=$((tries + 1))
  [ $tries -gt 2400 ] && fail "the host did not ask to approve the test phone"
  sleep 0.05
done
echo "click Approve" >&3
wait "$pinger" || fail "the test phone's heartbeats failed"

python3 - "$work" "$phone_idle_kb" "$phone_deck_kb" "$BRUNELD_ROAD_OUT" "${phone_cpu[static]}" "${phone_cpu[gesture]}" \
  "${phone_cpu[ticker]}" "${phone_cpu[timer]}" "${phone_cpu[settings]}" "${phone_cpu[pair]}" "${phone_cpu[paired]}" \
  "$tap_load" <<'PY'
import json, os, sys
work, idle_kb, deck_kb, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
phone_cpu = {name: [int(v) for v in arg.split()] for name, arg in zip(("static", "gesture", "ticker", "timer", "settings", "pair", "paired"), sys.argv[5:12])}
keys = [json.loads(l) for l in open(os.path.join(work, "keys.log")) if l.startswith("{")]
def tap_figures(log, keysym):
    released = [int(l.split()[2]) for l in open(os.path.join(work, log)) if l.startswith("Released at ")]
    arrived = [k["monotonicUs"] for k in keys if k["keysym"] == keysym and k["control"]]
    if len(arrived) != len(released):
        sys.exit(f"{len(released)} taps but {len(arrived)} {keysym} keys at the window")
    latencies = sorted(a - r for a, r in zip(arrived, released))
    def pick(p): return latencies[min(len(latencies) - 1, int(p * len(latencies)))]
    return {"taps": len(latencies), "medianUs": pick(0.5), "p90Us": pick(0.9), "p99Us": pick(0.99),
            "minUs": latencies[0]}
if any(k["keysym"] == "j" for k in keys):
    sys.exit("a single tap on the tile with a double-tap link ran its link")
pings = [json.loads(l) for l in open(os.path.join(work, "phone.log")) if l.startswith("{")]
ping = [l for l in pings if l.get("event") == "pingLatency"][0]
json.dump({"tap": tap_figures("taps.log", "k"), "linkedTap": tap_figures("taps-linked.log", "l"), "ping": ping, "phoneIdleKb": idle_kb, "phoneDeckKb": deck_kb, "phoneCpu": phone_cpu,
           "tapLoadAverage": sys.argv[12].split()},
          open(out, "w"))
PY
