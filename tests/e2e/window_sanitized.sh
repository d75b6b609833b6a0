#!/usr/bin/env bash
# The sanitizer build of the game in a real window under a virtual X server:
# a session that quits, one whose script simply ends and one that is sent to
# the background and back, and one drawn with OpenGL where the display offers
# it, must all exit 0 with no leak reported, with only the third-party
# suppressions of tests/sanitizer/lsan-third-party.supp.
# usage: window_sanitized.sh GAME SUPPRESSIONS
set -uo pipefail
game=$1 supp=$2
xvfb="$(dirname "$0")/../support/with-xvfb"
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb missing: run scripts/test, which installs it" >&2
  exit 1
fi
tmp=$(mktemp -d /tmp/sweetlink-sanitized-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# The window as a player gets it: the video and sound drivers SDL picks.
play() {  # name, script text, how it is given (file or stdin), renderer asked for (optional)
  local name=$1 text=$2 how=$3 render=${4:-} rc
  printf '%s' "$text" > "$tmp/$name.script"
  local source="$tmp/$name.script" input=/dev/null
  if [ "$how" = stdin ]; then source=-; input="$tmp/$name.script"; fi
  local ask=()
  [ -n "$render" ] && ask=("SDL_RENDER_DRIVER=$render")
  env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER -u SDL_RENDER_DRIVER "${ask[@]}" \
    LSAN_OPTIONS="suppressions=$supp" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
    timeout 120 "$xvfb" 800x1400x24 \
    "$game" --settings "$tmp/$name.sqlite3" --script "$source" < "$input" > "$tmp/$name.log" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] || fail "$name: exit status $rc"
  if grep -q "Sanitizer" "$tmp/$name.log"; then fail "$name: the sanitizer reported:"; cat "$tmp/$name.log" >&2; fi
}

play quit "wait 1
tap 240 400
wait 1
dump $tmp/quit.json
quit
" file
[ -s "$tmp/quit.json" ] || fail "quit: no dump written"
play end-of-script "wait 0.5
background
wait 0.2
foreground
wait 0.5
" stdin
play shot "wait 1
shot $tmp/shot.png
" file
[ -s "$tmp/shot.png" ] || fail "shot: no picture written"
# The OpenGL driver is unloaded when the video system quits; what its globals
# hold must not be taken for leaks (a software fallback is fine too).
play opengl "wait 1
tap 240 400
wait 1
" file opengl

[ "$failed" -eq 0 ] && echo "sanitizer build in a window: clean"
exit "$failed"
