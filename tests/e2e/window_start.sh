#!/usr/bin/env bash
# Every start of the game on a working X display opens a window. On an X
# server with no window manager (no other client), the server resets when
# its last client leaves, and drops a connection being made at that moment:
# a question the game put to the server on a connection of its own, closed
# while SDL was still opening its one, left the game without a display now
# and then, playing unseen on SDL's offscreen driver. Starts the game many
# times on such servers, side by side (a busy machine makes the moment
# likelier), and counts the starts with no window.
# usage: window_start.sh GAME [STARTS_PER_SERVER [SERVERS]]
set -uo pipefail
game=$1 starts=${2:-40} servers=${3:-4}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
  { echo "Xvfb or xdotool missing: run scripts/test, which installs them" >&2; exit 1; }
tmp=$(mktemp -d /tmp/sweetlink-starts-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/starts.sh" <<'IN'
# Inside a resetting X server: $1 = starts, $2 = folder for this server.
starts=$1 dir=$2
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
export SDL_AUDIODRIVER=dummy
windowless=0
for ((i = 0; i < starts; i++)); do
  rm -f "$dir/ready.json" "$dir/commands"
  mkfifo "$dir/commands"
  "$GAME" --settings "$dir/s.sqlite3" --script - <"$dir/commands" >"$dir/out" 2>&1 &
  pid=$!
  exec 3>"$dir/commands"
  # A dump is written once the game runs its frames (its window, if any, is open).
  echo "dump $dir/ready.json" >&3
  for ((k = 0; k < 1500; k++)); do
    [ -s "$dir/ready.json" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  window=$(xdotool search --name '^Sweet Link$' 2>/dev/null | head -n 1)
  echo quit >&3
  exec 3>&-
  wait "$pid"
  status=$?
  if [ -z "$window" ] || [ "$status" -ne 0 ]; then
    windowless=$((windowless + 1))
    echo "start $i: window '${window}', exit status $status: $(head -c 300 "$dir/out")"
  fi
done
echo "$windowless" >"$dir/windowless"
IN
for ((s = 0; s < servers; s++)); do
  mkdir -p "$tmp/$s"
  GAME=$game WITH_XVFB_RESET=1 "$(dirname "$0")/../support/with-xvfb" 480x800x24 \
    bash "$tmp/starts.sh" "$starts" "$tmp/$s" >"$tmp/$s/log" 2>&1 &
done
wait
total=0 windowless=0
for ((s = 0; s < servers; s++)); do
  cat "$tmp/$s/log"
  n=$(cat "$tmp/$s/windowless" 2>/dev/null) || n=$starts
  windowless=$((windowless + n))
  total=$((total + starts))
done
echo "starts with no window: $windowless of $total"
[ "$windowless" -eq 0 ]
