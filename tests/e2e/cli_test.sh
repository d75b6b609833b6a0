#!/usr/bin/env bash
# The game and its proving tools at the command line: --help prints the usage
# on standard output with status 0; the game started with no display says so
# in one line and stops with status 2.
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
    usage:* | *"usage:"*) ;;
    *) fail "$name --help printed no usage on standard output: '$out'" ;;
  esac
  [ ! -s /tmp/cli-test-err.$$ ] || fail "$name --help wrote to standard error: $(cat /tmp/cli-test-err.$$)"
done
rm -f /tmp/cli-test-err.$$

# No display, no driver asked for.
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" --settings /tmp/cli-test-$$.sqlite3 2>&1 >/dev/null)
rc=$?
rm -f /tmp/cli-test-$$.sqlite3
[ "$rc" -eq 2 ] || fail "the game without a display exited $rc (124 means it kept running)"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "not one line without a display: '$err'"
case "$err" in
  *"no display"*--headless*) ;;
  *) fail "the message without a display names neither the problem nor --headless: '$err'" ;;
esac

[ "$failed" -eq 0 ] && echo "command-line test passed"
exit "$failed"
