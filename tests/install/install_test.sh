#!/usr/bin/env bash
# Installs the build into a temporary root and builds the Debian package, checks
# both with the desktop's validators and lintian, starts the installed program,
# and installs the package with the README's own lines (then removes it).
# Usage: install_test.sh BUILD_DIR MAKEBMP
set -uo pipefail
if [ -z "${LUMIVALE_INSTALL_INNER:-}" ]; then
  export LUMIVALE_INSTALL_INNER=1
  # As a user of its own, beside whatever copy of the program the player runs.
  here="$(cd "$(dirname "$0")" && pwd)"
  exec "$here/../support/private_user.sh" "$here/../.." "$1" "$(dirname "$2")" -- "$0" "$@"
fi
build="$1"
makebmp="$2"
root="$(mktemp -d)"
trap 'kill -9 $app $xvfb 2>/dev/null; rm -rf "$root"' EXIT
app=""
xvfb=""
passed=0
failed=0
check() { local what="$1"; shift; if "$@" >"$root/out" 2>&1; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; cat "$root/out"; fi; }
id=net.tessivar.Lumivale

check "cmake --install" cmake --install "$build" --prefix "$root/usr"
check "program installed" test -x "$root/usr/bin/vantrel"
for size in 16 32 48 64 128 256; do
  check "icon ${size}x$size" test -s "$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
done
check "desktop entry valid" desktop-file-validate "$root/usr/share/applications/$id.desktop"
# The program opens game folders: a double-clicked bitmap must never land in it.
check "desktop entry claims no file types" eval '! grep -q "^MimeType=" "$root/usr/share/applications/$id.desktop"'
check "desktop entry takes no file" grep -qx 'Exec=vantrel' "$root/usr/share/applications/$id.desktop"
check "metainfo valid" appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
check "metainfo names no media type" eval '! grep -q "<mediatype>" "$root/usr/share/metainfo/$id.metainfo.xml"'
check "scalable icon" test -s "$root/usr/share/icons/hicolor/scalable/apps/$id.svg"
# The name and the id are said once, in CMake: every file that carries them agrees.
entry="$root/usr/share/applications/$id.desktop" meta="$root/usr/share/metainfo/$id.metainfo.xml"
check "one id: the entry's icon" grep -qx "Icon=$id" "$entry"
check "one id: AppStream's record and launchable" eval 'grep -q "<id>$id</id>" "$meta" && grep -q ">$id.desktop</launchable>" "$meta"'
name="$(sed -n 's/^Name=//p' "$entry" 2>/dev/null)"
check "the entry names the program" test -n "$name"
check "one name: AppStream's" grep -qx "  <name>$name</name>" "$meta"
check "one name: the manual page's" eval 'zcat "$root/usr/share/man/man1/vantrel.1.gz" | head -n 1 | grep -qF "\"$name "'
check "manual page" eval 'zcat "$root/usr/share/man/man1/vantrel.1.gz" | grep -q "^.SH \"FINDING THE GAME\""'

check "package builds" cpack --config "$build/CPackConfig.cmake" -G DEB -B "$root/pkg"
deb="$(ls "$root"/pkg/*.deb 2>/dev/null | head -n 1)"
check "package depends on the Qt runtime" eval 'dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6'
check "package recommends a bitmap editor and the WebP writer" eval '[ "$(dpkg-deb -f "$deb" Recommends)" = "gimp | kolourpaint | mtpaint, qt6-image-formats-plugins" ]'
version="$(dpkg-deb -f "$deb" Version)"
check "one version: the file name" [ "$(basename "$deb")" = "lumivale_${version}_amd64.deb" ]
check "one version: AppStream's release" grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml"
check "one version: the changelog" eval 'zcat "$root/usr/share/doc/lumivale/changelog.gz" | head -n 1 | grep -q "^lumivale ($version)"'
check "lintian finds nothing" eval 'out="$(lintian --pedantic --info "$deb" 2>&1 | grep -E "^[EWIPX]: ")"; [ -z "$out" ] || { echo "$out"; false; }'
# Resolving its dependencies against the machine's package lists proves apt can install it.
check "apt can install the package" apt-get install --simulate --no-install-recommends "$deb"
check "package unpacks" dpkg-deb -x "$deb" "$root/unpacked"
check "package holds the menu entry" test -f "$root/unpacked/usr/share/applications/$id.desktop"

# The installed program starts and holds its single-instance mark.
game="$root/game"
mkdir -p "$game/Screenshots"
: >"$game/EverQuest.exe"
: >"$game/eqclient.ini"
"$makebmp" "$game/Screenshots/eq1.bmp" 64 48 336699
export XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# On an X display of its own, where the window's class can be read as a dock reads it.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$root/display" >/dev/null 2>&1 &
xvfb=$!
until [ -s "$root/display" ] || ! kill -0 "$xvfb" 2>/dev/null; do sleep 0.05; done
export DISPLAY=":$(head -n 1 "$root/display")"
"$root/unpacked/usr/bin/vantrel" -p "$game" >"$root/program.out" 2>&1 &
app=$!
# The mark lives where the user's identity says, whatever XDG_RUNTIME_DIR is.
mark_folders=("/run/user/$(id -u)" "/tmp/lumivale-$(id -u)" "$(getent passwd "$(id -u)" | cut -d: -f6)/.cache")
held() { "$(dirname "$0")/../../scripts/mark-held.sh" >/dev/null; }
started() {
  local deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do held && return 0; sleep 0.05; done
  # What a failure needs to be understood: whether it still runs, and what it said.
  if kill -0 "$app" 2>/dev/null; then
    echo "the program runs but holds no mark; marks there: $(ls -l "${mark_folders[@]/%//TS_Vantrel.lock}" 2>&1 | tr '\n' ';')"
  else
    wait "$app"
    echo "the program ended with $?"
  fi
  cat "$root/program.out"
  return 1
}
check "installed program starts" started
check "and records itself" eval 'wait_reg() { local d=$((SECONDS + 20)); while [ $SECONDS -lt $d ]; do grep -q "\"Path\"=\"$root/unpacked/usr/bin/\"" "$XDG_CONFIG_HOME/Tessivar/Vantrel/system.reg" 2>/dev/null && return 0; sleep 0.05; done; return 1; }; wait_reg'
# A dock ties the window to its menu entry by the class the window gives (WM_CLASS), which the entry names.
window_class() {
  local deadline=$((SECONDS + 20)) wid
  while [ $SECONDS -lt $deadline ]; do
    wid="$(xdotool search --onlyvisible --name '^Lumivale 1\.3$' 2>/dev/null | head -n 1)"
    [ -n "$wid" ] && { xprop -id "$wid" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p'; return; }
    sleep 0.05
  done
}
class="$(window_class)"
check "the window has a class (got '$class')" test -n "$class"
check "the menu entry names the window's class" grep -qx "StartupWMClass=$class" "$entry"
kill "$app" 2>/dev/null

# The README's install lines, pasted as they stand (as root here, where sudo may not exist).
if [ "$(id -u)" -eq 0 ]; then
  readme="$(dirname "$0")/../../README.md"
  # A copy the user had installed stays installed: only ours goes again.
  had_package=no
  dpkg-query -W -f='${Status}' lumivale 2>/dev/null | grep -q "install ok installed" && had_package=yes
  lines="$(awk '/^## Installing/{on=1} on && /^```sh$/{getline; while ($0 != "```") {print; getline}; exit}' "$readme")"
  check "the README has install lines" test -n "$lines"
  check "the README's install lines work" env LUMIVALE_BUILD_DIR="$build" LUMIVALE_NO_RECOMMENDS=1 \
    bash -euo pipefail -c "cd '$(dirname "$0")/../..' && $lines"
  check "the package is installed" eval '[ "$(dpkg-query -W -f="\${Version}" lumivale)" = "$version" ]'
  check "its program is on the path" test -x /usr/bin/vantrel
  if [ "$had_package" = no ]; then
    check "and it goes again" env DEBIAN_FRONTEND=noninteractive apt-get purge -y lumivale
  else
    echo "note: lumivale was installed before this test; it stays installed, now at $version"
  fi
else
  failed=$((failed + 1))
  echo "FAIL: installing the package needs root (run as root or in CI)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
