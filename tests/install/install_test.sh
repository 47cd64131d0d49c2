#!/usr/bin/env bash
# Installs the build into a temporary root and builds the Debian package, checks
# both with the desktop's validators, and starts the installed program.
# Usage: install_test.sh BUILD_DIR MAKEBMP
set -uo pipefail
build="$1"
makebmp="$2"
root="$(mktemp -d)"
trap 'kill -9 $app 2>/dev/null; rm -rf "$root"' EXIT
app=""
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
check "desktop entry opens bitmaps" grep -q '^MimeType=.*image/bmp' "$root/usr/share/applications/$id.desktop"
check "metainfo valid" appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"

check "package builds" cpack --config "$build/CPackConfig.cmake" -G DEB -B "$root/pkg"
deb="$(ls "$root"/pkg/*.deb 2>/dev/null | head -n 1)"
check "package depends on the Qt runtime" eval 'dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6'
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
export XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$root/unpacked/usr/bin/vantrel" -p "$game" >/dev/null 2>&1 &
app=$!
held() { [ -e "$XDG_RUNTIME_DIR/TS_Vantrel.lock" ] && ! flock -n "$XDG_RUNTIME_DIR/TS_Vantrel.lock" true; }
started() {
  local deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do held && return 0; sleep 0.05; done
  return 1
}
check "installed program starts" started
check "and records itself" eval 'wait_reg() { local d=$((SECONDS + 20)); while [ $SECONDS -lt $d ]; do grep -q "\"Path\"=\"$root/unpacked/usr/bin/\"" "$XDG_CONFIG_HOME/Tessivar/Vantrel/system.reg" 2>/dev/null && return 0; sleep 0.05; done; return 1; }; wait_reg'
kill "$app" 2>/dev/null

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
