#!/usr/bin/env bash
# The game and its proving tools at the command line: --help prints the usage
# on standard output with status 0; the game started where no display answers
# says so in one line and stops with status 2.
# usage: cli_test.sh GAME TOOL...
set -uo pipefail
game=$1
shift
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for tool in "$game" "$@"; do
  name=$(basename "$tool")
  out=$("$tool" --help 2>/tmp/cli-test-err.$$) rc=$?
  [ "$rc" -eq 0 ] || fail "$name --help exited $rc"
  case "$out" in
    usage:* | Usage:* | *"usage:"*) ;;
    *) fail "$name --help printed no usage on standard output: '$out'" ;;
  esac
  [ ! -s /tmp/cli-test-err.$$ ] || fail "$name --help wrote to standard error: $(cat /tmp/cli-test-err.$$)"
done
rm -f /tmp/cli-test-err.$$

tmp=$(mktemp -d /tmp/cli-test-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
# A window or one line and status 2, never a game running unseen (SDL would
# fall back to a driver that draws nowhere, and play its music): with no
# display named, and with displays named that do not answer.
free_display=
for ((n = 900 + $$ % 4000; n < 5000; n++)); do
  [ -e "/tmp/.X11-unix/X$n" ] || { free_display=:$n; break; }
done
cases=(
  "nothing named|"
  "an X display with no server|DISPLAY=$free_display"
  "a Wayland display that is not there|WAYLAND_DISPLAY=sweetlink-nothing-$$"
  "both, neither there|DISPLAY=$free_display WAYLAND_DISPLAY=sweetlink-nothing-$$"
)
for c in "${cases[@]}"; do
  what=${c%%|*} vars=${c#*|}
  # shellcheck disable=SC2086
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$tmp" XDG_STATE_HOME="$tmp/state" $vars \
    timeout 20 "$game" --settings "$tmp/s.sqlite3" 2>"$tmp/err")
  rc=$?
  err=$(cat "$tmp/err")
  [ "$rc" -eq 2 ] || fail "$what: the game exited $rc (124 means it kept running unseen)"
  [ -z "$out" ] || fail "$what: it wrote to standard output: '$out'"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$what: not one line: '$err'"
  case "$err" in
    sweetlink:*"no display"*--headless*) ;;
    *) fail "$what: the message names neither the problem nor --headless: '$err'" ;;
  esac
  for v in $vars; do [[ "$err" == *"$v"* ]] || fail "$what: the message does not name $v: '$err'"; done
done
# A windowless driver asked for by name is taken: the game plays there.
for driver in offscreen dummy; do
  printf 'wait 0.2\nquit\n' >"$tmp/quit.script"
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=$driver SDL_AUDIODRIVER=dummy XDG_STATE_HOME="$tmp/state" \
    timeout 60 "$game" --settings "$tmp/s.sqlite3" --script "$tmp/quit.script" >/dev/null 2>"$tmp/err" ||
    fail "SDL_VIDEODRIVER=$driver asked for: exit $?: $(cat "$tmp/err")"
done

[ "$failed" -eq 0 ] && echo "command-line test passed"
exit "$failed"
