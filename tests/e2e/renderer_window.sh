#!/usr/bin/env bash
# The window's renderer as the game picks it, under a virtual X server (no
# direct rendering, so OpenGL would be llvmpipe): by itself it draws with
# SDL's software renderer and never maps OpenGL; asked for OpenGL it gets
# it, in a window made for it from the start, which maps once (one that
# SDL had to recreate for OpenGL maps, vanishes and maps again; bench/launch
# counts the X server's map events).
# usage: renderer_window.sh GAME LAUNCH
set -uo pipefail
game=$1 launch=$2
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
  { echo "Xvfb or xdotool missing: run scripts/test, which installs them" >&2; exit 1; }
tmp=$(mktemp -d /tmp/sweetlink-renderer-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/run.sh" <<'IN'
# Inside the X server: $1 = renderer asked for ("" for none), $2 = output folder.
ask=$1 out=$2
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
if [ -n "$ask" ]; then export SDL_RENDER_DRIVER=$ask; else unset SDL_RENDER_DRIVER; fi
# The game's script comes through a pipe, so that the game stays until it has
# been looked at, however long a loaded machine takes to start it.
mkfifo "$out/commands"
"$LAUNCH" "$GAME" --settings "$out/s.sqlite3" --script - < "$out/commands" > "$out/launch.json" 2>"$out/err" &
exec 3>"$out/commands"
timeout 60 xdotool search --sync --onlyvisible --name '^Sweet Link$' >/dev/null
# Half a second of frames drawn, then a dump written: the game is at work.
printf 'wait 0.5\ndump %s\n' "$out/ready.json" >&3
for ((i = 0; i < 600; i++)); do [ -s "$out/ready.json" ] && break; sleep 0.1; done
pid=
# The game itself, not its launcher. Read with bash alone: a command started
# for each of a few hundred processes took longer than the game's run on a
# loaded machine, and the game had quit before its maps were read.
for p in /proc/[0-9]*; do
  mapfile -d '' -t argv 2>/dev/null < "$p/cmdline" || continue
  args="${argv[*]} "
  [[ "$args" == "$GAME --settings $out/s.sqlite3"* ]] && pid=${p#/proc/}
done
if [ -n "$pid" ] && grep -q -E 'libGLX|libEGL|_dri\.so|libgallium' /proc/$pid/maps; then echo yes > "$out/gl"; else echo no > "$out/gl"; fi
printf 'quit\n' >&3
exec 3>&-
wait
IN
failed=0
for ask in "" opengl; do
  out=$tmp/run-${ask:-auto}
  mkdir -p "$out"
  GAME=$game LAUNCH=$launch "$(dirname "$0")/../support/with-xvfb" 480x800x24 bash "$tmp/run.sh" "$ask" "$out"
  result=$(cat "$out/launch.json")
  gl=$(cat "$out/gl")
  echo "${ask:-by itself}: $result, OpenGL mapped: $gl"
  [[ "$result" == *'"maps": 1,'* ]] || { echo "FAIL: ${ask:-by itself}: the window did not map exactly once" >&2; failed=1; }
  [[ "$result" == *'"status": 0}'* ]] || { echo "FAIL: ${ask:-by itself}: exit status"; cat "$out/err"; failed=1; } >&2
  want=$([ "$ask" = opengl ] && echo yes || echo no)
  [ "$gl" = "$want" ] || { echo "FAIL: ${ask:-by itself}: OpenGL mapped: $gl, wanted $want" >&2; failed=1; }
done
exit $failed
