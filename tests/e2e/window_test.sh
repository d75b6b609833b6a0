#!/usr/bin/env bash
# Runs the real-window play test under a virtual X server.
# usage: window_test.sh WINDOW_PLAY GAME_BINARY
set -euo pipefail
probe=$1 game=$2
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "Xvfb or xdotool missing: run scripts/test, which installs them" >&2
  exit 1
fi
tmp=$(mktemp -d /tmp/sweetlink-window-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
# A screen large enough for the 720x1280 window too.
"$(dirname "$0")/../support/with-xvfb" 800x1400x24 "$probe" "$game" "$tmp"
