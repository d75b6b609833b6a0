#!/usr/bin/env bash
# The game as a player installs it: into a prefix with `cmake --install`, or
# from the Debian package (made as scripts/package makes it, and judged by
# lintian as Debian would), then moved or unpacked elsewhere, played
# headless from the title into a level, with its menu entry, metainfo,
# manual page, licence and changelog checked.
# usage: install_test.sh prefix|deb BUILD_DIR
set -euo pipefail
mode=$1 build=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for tool in desktop-file-validate appstreamcli dpkg-deb lintian; do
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
  bin=bin
else
  # The package's own release build, beside this build's.
  deb=$("$source_dir/scripts/package" "$build/package" 2>"$tmp/package.log" | tail -n 1) ||
    { cat "$tmp/package.log" >&2; fail "scripts/package"; }
  # As Debian judges a package: no error, no warning, and no note either.
  lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" >"$tmp/lintian" 2>&1 ||
    { cat "$tmp/lintian" >&2; fail "lintian has something to say about the package"; }
  grep -q -E '^[EWIP]: ' "$tmp/lintian" && { cat "$tmp/lintian" >&2; fail "lintian tags"; }
  depends=$(dpkg-deb -f "$deb" Depends)
  # Dependencies are read from the libraries the binary links.
  for lib in libsdl2-2.0-0 libmpg123-0 libpng16-16 libfreetype6 libsqlite3-0 fonts-wqy-microhei; do
    [[ "$depends" == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = sweetlink ] || fail "package name"
  dpkg-deb -x "$deb" "$tmp/unpacked"
  root=$tmp/unpacked/usr
  # A game goes where Debian puts games.
  bin=games
fi

id=org.sweetlink.SweetLink
desktop=$root/share/applications/$id.desktop
metainfo=$root/share/metainfo/$id.metainfo.xml
[ -x "$root/$bin/sweetlink" ] || fail "no $bin/sweetlink"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net --strict "$metainfo" || fail "metainfo does not validate"
grep -qx "Exec=sweetlink" "$desktop" || fail "the entry does not start sweetlink"
grep -qx "Icon=$id" "$desktop" || fail "the entry's icon is not $id"
# The window's class is the entry's name (the real-window test sees the game set it).
grep -qx "StartupWMClass=$id" "$desktop" || fail "the entry does not name the window's class $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo names another entry"
# In Chinese too, and under the MIT licence.
grep -q '^Name\[zh_CN\]=甜蜜连连$' "$desktop" || fail "no Chinese name in the entry"
grep -q '^Comment\[zh_CN\]=' "$desktop" || fail "no Chinese comment in the entry"
for tag in '<name xml:lang="zh-CN">' '<summary xml:lang="zh-CN">' '<project_license>MIT</project_license>' \
  '<metadata_license>MIT</metadata_license>'; do
  grep -qF "$tag" "$metainfo" || fail "metainfo has no $tag"
done
# The licence, the changelog and the manual page, where Debian looks for them;
# the manual page is --help's own text.
doc=$root/share/doc/sweetlink
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  fail "no copyright file in DEP-5 form"
cmp -s <(sed -n '/^ Permission/,$p' "$doc/copyright" | sed 's/^ //; s/^\.$//') \
  <(sed -n '/^Permission/,$p' "$source_dir/LICENSE") || fail "the copyright file's licence is not LICENSE's"
zcat "$doc/changelog.gz" | head -n 1 | grep -q "^sweetlink ($("$root/$bin/sweetlink" --version | cut -d' ' -f2))" ||
  fail "the changelog does not begin with this version"
man=$root/share/man/man6/sweetlink.6.gz
zcat "$man" | grep -q '^\.SH SYNOPSIS' || fail "no manual page in section 6"
for line in "F11, Alt+Enter" "Ctrl+Q" "--settings PATH"; do
  zcat "$man" | sed 's/\\f[BIRP]//g; s/\\-/-/g' | grep -qF -- "$line" || fail "the manual page lacks '$line' of --help"
done
# The scalable icon beside the PNGs, the same file the asset generator paints.
cmp -s "$build/assets/icons/sweetlink.svg" "$root/share/icons/hicolor/scalable/apps/$id.svg" ||
  fail "scalable icon not installed"
# Every size the asset generator makes is installed as the desktop's icon.
sizes=0
for icon in "$build"/assets/icons/sweetlink-*.png; do
  n=${icon##*-}; n=${n%.png}
  cmp -s "$icon" "$root/share/icons/hicolor/${n}x${n}/apps/$id.png" || fail "icon ${n}x${n} not installed"
  sizes=$((sizes + 1))
done
[ "$sizes" -ge 10 ] || fail "only $sizes icon sizes"
# Beside the art only the window's own icon, no review files.
[ "$(ls "$root/share/sweetlink/icons")" = sweetlink-128.png ] && [ ! -e "$root/share/sweetlink/contact-sheet.png" ] ||
  fail "review files installed with the game's art"

# From the title's play button to level 1's intro panel and its start button.
"$root/$bin/sweetlink" --headless --settings "$tmp/settings.sqlite3" --script - >"$tmp/out" 2>&1 <<SCRIPT || { cat "$tmp/out"; fail "the installed game did not play"; }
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
"$root/$bin/sweetlink" --headless --settings "$tmp/settings.sqlite3" --script /dev/null 2>"$tmp/err" || status=$?
[ "$status" -eq 2 ] || fail "missing art: status $status"
grep -q "$root/$bin/../share/sweetlink" "$tmp/err" || fail "missing art: $(cat "$tmp/err")"
echo "installed ($mode) and played: $root"
