#!/usr/bin/env bash
# Start to first picture: Lumivale and feh (a Debian package) on the same
# 1920x1080 screenshot, under Xvfb and openbox with a session bus, a number of
# starts each, taken in turns; prints each median and ours as a ratio of feh's.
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

# In turns of a few starts each, so that the machine's drift over the run
# falls on both alike; the medians are over all the starts.
turn=5
turns=$(( (rounds + turn - 1) / turn ))
have_feh=1
command -v feh >/dev/null || have_feh=0
ours=() theirs=()
for ((t = 0; t < turns; ++t)); do
  ours+=($("$build/bench/bench_first_picture" "$turn" "$colour" "$build/app/vantrel" -p "$game" | sed -n 's/^each //p'))
  [ "$have_feh" = 1 ] || continue
  theirs+=($("$build/bench/bench_first_picture" "$turn" "$colour" feh "$game/Screenshots/eq000001.bmp" | sed -n 's/^each //p'))
done
summary() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "median %.1f ms (from %.1f to %.1f over %d starts)", v[int(NR / 2) + 1], v[1], v[NR], NR }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }
echo "lumivale: $(summary "${ours[@]}")"
if [ "$have_feh" = 0 ]; then
  echo "feh is not installed (apt-get install feh): no ratio"
  exit 0
fi
echo "feh:      $(summary "${theirs[@]}")"
awk -v a="$(median "${ours[@]}")" -v b="$(median "${theirs[@]}")" 'BEGIN { printf "lumivale / feh: %.2f\n", a / b }'
