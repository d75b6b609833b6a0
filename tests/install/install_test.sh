#!/usr/bin/env bash
# The game as a player installs it: into a prefix with `cmake --install`, or
# from the Debian package, then moved or unpacked elsewhere, played headless
# from the title into a level, with its menu entry and metainfo validated.
# usage: install_test.sh prefix|deb BUILD_DIR
set -euo pipefail
mode=$1 build=$2
for tool in desktop-file-validate appstreamcli dpkg-deb; do
  command -v $tool >/dev/null || { echo "$tool missing: run scripts/test, which installs it" >&2; exit 1; }
done
tmp=$(mktemp -d /tmp/sweetlink-install-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$mode" = prefix ]; then
  cmake --install "$build" --prefix "$tmp/first" >/dev/null
  # Wherever the prefix ends up, the game finds its files from its own binary.
  mv "$tmp/first" "$tmp/moved"
  root=$tmp/moved
else
  (cd "$build" && cpack -G DEB -B "$tmp/deb" >/dev/null) || fail "cpack -G DEB"
  deb=$(ls "$tmp"/deb/*.deb)
  depends=$(dpkg-deb -f "$deb" Depends)
  # Dependencies are read from the libraries the binary links.
  for lib in libsdl2-2.0-0 libmpg123-0 libpng16-16 libfreetype6 libsqlite3-0 fonts-wqy-microhei; do
    [[ "$depends" == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = sweetlink ] || fail "package name"
  dpkg-deb -x "$deb" "$tmp/unpacked"
  root=$tmp/unpacked/usr
fi

id=org.sweetlink.SweetLink
desktop=$root/share/applications/$id.desktop
metainfo=$root/share/metainfo/$id.metainfo.xml
[ -x "$root/bin/sweetlink" ] || fail "no bin/sweetlink"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net --strict "$metainfo" || fail "metainfo does not validate"
grep -qx "Exec=sweetlink" "$desktop" || fail "the entry does not start sweetlink"
grep -qx "Icon=$id" "$desktop" || fail "the entry's icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo names another entry"
# Every size the asset generator makes is installed as the desktop's icon.
sizes=0
for icon in "$build"/assets/icons/sweetlink-*.png; do
  n=${icon##*-}; n=${n%.png}
  cmp -s "$icon" "$root/share/icons/hicolor/${n}x${n}/apps/$id.png" || fail "icon ${n}x${n} not installed"
  sizes=$((sizes + 1))
done
[ "$sizes" -ge 10 ] || fail "only $sizes icon sizes"
[ ! -e "$root/share/sweetlink/icons" ] && [ ! -e "$root/share/sweetlink/contact-sheet.png" ] ||
  fail "review files installed with the game's art"

# From the title's play button to level 1's intro panel and its start button.
"$root/bin/sweetlink" --headless --settings "$tmp/settings.sqlite3" --script - >"$tmp/out" 2>&1 <<SCRIPT || { cat "$tmp/out"; fail "the installed game did not play"; }
wait 1
tap 240 350
wait 0.8
tap 70 550
wait 0.6
tap 240 260
wait 1.2
dump $tmp/level.json
SCRIPT
grep -q '"scene":"Games"' "$tmp/level.json" || fail "the installed game did not reach a level"
grep -q '"file":"musics/readygo.mp3"' "$tmp/level.json" || fail "the level's start sound did not play"

# Without its art the game says where it looked, and stops.
mv "$root/share/sweetlink" "$tmp/art-away"
status=0
"$root/bin/sweetlink" --headless --settings "$tmp/settings.sqlite3" --script /dev/null 2>"$tmp/err" || status=$?
[ "$status" -eq 2 ] || fail "missing art: status $status"
grep -q "$root/bin/../share/sweetlink" "$tmp/err" || fail "missing art: $(cat "$tmp/err")"
echo "installed ($mode) and played: $root"
