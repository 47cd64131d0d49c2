#!/usr/bin/env bash
# Start to first picture: Lumivale and feh (a Debian package) on the same
# 1920x1080 screenshot, under Xvfb and openbox with a session bus, a number of
# starts each; prints each median and ours as a ratio of feh's.
# Usage: bench/start_to_picture.sh BUILD_DIR [ROUNDS]
set -euo pipefail
if [ -z "${LUMIVALE_BENCH_INNER:-}" ]; then
  export LUMIVALE_BENCH_INNER=1
  # A desktop session has a session bus; without one, the toolkit's first
  # accessibility call starts one (some 12 ms), which no player's start pays.
  bus=()
  [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && bus=(dbus-run-session --)
  exec "${bus[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
build="$(cd "$1" && pwd)"
rounds="${2:-20}"
colour=12AB34  # on nothing else of the screen
work="$(mktemp -d)"
trap 'kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
openbox >/dev/null 2>&1 &
wm=$!
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.05; done

game="$work/game"
mkdir -p "$game/Screenshots"
: >"$game/EverQuest.exe"
: >"$game/eqclient.ini"
"$build/tools/makebmp" "$game/Screenshots/eq000001.bmp" 1920 1080 "$colour"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

median() { sed -n 's/^median \([0-9.]*\) ms.*/\1/p'; }
ours="$("$build/bench/bench_first_picture" "$rounds" "$colour" "$build/app/vantrel" -p "$game")"
echo "lumivale: $ours"
if ! command -v feh >/dev/null; then
  echo "feh is not installed (apt-get install feh): no ratio"
  exit 0
fi
theirs="$("$build/bench/bench_first_picture" "$rounds" "$colour" feh "$game/Screenshots/eq000001.bmp")"
echo "feh:      $theirs"
awk -v a="$(median <<<"$ours")" -v b="$(median <<<"$theirs")" 'BEGIN { printf "lumivale / feh: %.2f\n", a / b }'
