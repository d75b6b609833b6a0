#!/usr/bin/env bash
# Opens the probe's real window under Xvfb, clicks and drags in it with
# xdotool, and checks the touches arrive once each at the right design
# points (origin at the lower left).
set -Eeuo pipefail
probe=$1
if [ "${2:-}" != "--inside" ]; then
  if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is not installed: window smoke test skipped"
    exit 0
  fi
  exec "$(dirname "$0")/../../support/with-xvfb" 480x800x24 bash "$0" "$probe" --inside
fi

export SDL_VIDEODRIVER=x11
export SDL_RENDER_DRIVER=software
# Xlib and D-Bus, loaded and unloaded by SDL at run time, leave a few small
# blocks behind that the leak checker cannot even name; our own code's leaks
# are checked by the offscreen tests, which run the same engine code.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
out=$(mktemp)
stats=$(mktemp)
trap 'rm -f "$out" "$stats"' EXIT
"$probe" "$stats" >"$out" 2>&1 &
pid=$!
shown=0
# Nothing stops the script without saying where.
trap 'echo "FAILED: the smoke test stopped at line $LINENO: $BASH_COMMAND (status $?)"' ERR
fail() {
  [ "$shown" -eq 1 ] || cat "$out"
  echo "FAILED: $*"
  exit 1
}
# Each step waits until the probe has told what the one before did (a slow,
# loaded machine takes its time), never for a fixed while.
wait_for() {  # pattern, how many lines must match
  local i
  for ((i = 0; i < 1200; i++)); do
    [ "$(grep -c -E "$1" "$out")" -ge "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the probe ended before it printed $2 lines like '$1'"
    sleep 0.05
  done
  fail "no $2 lines like '$1' after a minute"
}
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sweet Link$' | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
wait_for '^launched ' 1
xdotool mousemove --window "$wid" 100 200 click 1
wait_for '^ended ' 1
xdotool mousemove --window "$wid" 50 700 mousedown 1
wait_for '^began ' 2
xdotool mousemove --window "$wid" 200 400
wait_for '^moved 200 400$' 1
xdotool mousemove --window "$wid" 400 100 mouseup 1
wait_for '^ended ' 2
# Away for two seconds (unmapped, as when minimised), then back and a click.
xdotool windowunmap "$wid"
wait_for '^background ' 1
sleep 2
back_at=$(date +%s.%N)
xdotool windowmap "$wid"
wait_for '^foreground' 1
xdotool mousemove --window "$wid" 240 400 click 1
wait_for '^time ' 3
clicked_at=$(date +%s.%N)
status=0
timeout 20 tail --pid "$pid" -f /dev/null || status=$?
wait "$pid" || status=$?
cat "$out"
shown=1
[ "$status" -eq 0 ] || fail "probe exit status $status"
grep -qx 'launched Sweet Link 480x800' "$out" || fail "window not made as asked"
# Window pixel (x, y) from the top left is design point (x, 800 - y).
touches=$(grep -E '^(began|moved|ended) ' "$out")
first=$(echo "$touches" | head -n 2 | tr '\n' ' ')
[ "$first" = "began 100 600 ended 100 600 " ] || fail "click came as: $first"
drag=$(echo "$touches" | sed -n '3,$p' | head -n -2)
[ "$(echo "$drag" | head -n 1)" = "began 50 100" ] || fail "drag began as: $(echo "$drag" | head -n 1)"
[ "$(echo "$drag" | tail -n 1)" = "ended 400 700" ] || fail "drag ended as: $(echo "$drag" | tail -n 1)"
echo "$drag" | grep -qx 'moved 200 400' || fail "drag passed without a move through 200,400"
[ "$(echo "$touches" | tail -n 2 | tr '\n' ' ')" = "began 240 400 ended 240 400 " ] || fail "no click after coming back"
[ "$(echo "$touches" | grep -c '^began')" -eq 3 ] || fail "touches delivered twice"
[ "$(grep -c '^background' "$out")" -eq 1 ] || fail "unmapping did not send the game to the background (once)"
grep -q '^foreground' "$out" || fail "mapping did not bring the game back"
# Game time from going away to the click after coming back: the time from
# coming back to the click counts (as long as it took here), the two seconds
# away do not.
away=$(grep '^background' "$out" | tail -n 1 | cut -d' ' -f2)
back=$(grep '^time' "$out" | tail -n 1 | cut -d' ' -f2)
awk -v a="$away" -v b="$back" -v t0="$back_at" -v t1="$clicked_at" 'BEGIN { exit !(b - a < t1 - t0 + 0.5) }' ||
  fail "time away counted: $away to $back, back for $(awk -v t0="$back_at" -v t1="$clicked_at" 'BEGIN { print t1 - t0 }') s"
# The scene never moves: frames run only for the touches, not 60 a second
# through the two seconds or so the window was open.
frames=$(grep -o '"frames": [0-9]*' "$stats" | grep -o '[0-9]*$') || fail "no frame count in the statistics: $(cat "$stats")"
[ "$frames" -lt 40 ] || fail "a still window ran $frames frames"
echo "window smoke test passed ($frames frames)"
