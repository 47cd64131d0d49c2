#!/usr/bin/env bash
# Start to first picture: Lumivale, the toolkit's floor (bench_bare_window: a
# bare Qt window with a label and the picture scaled) and feh (a Debian
# package) on the same 1920x1080 screenshot, under Xvfb and openbox with a
# session bus, a number of starts each, taken in turns; prints each median and
# ours as a ratio of the bare window's and feh's.
# Usage: bench/start_to_picture.sh BUILD_DIR [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/desktop_session.sh"
build="$(cd "$1" && pwd)"
rounds="${2:-20}"
colour=12AB34  # on nothing else of the screen
work="$(mktemp -d)"
trap 'kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
start_window_manager

game="$work/game"
mkdir -p "$game/Screenshots"
: >"$game/EverQuest.exe"
: >"$game/eqclient.ini"
"$build/tools/makebmp" "$game/Screenshots/eq000001.bmp" 1920 1080 "$colour"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# In turns of a few starts each, so that the machine's drift over the run
# falls on all alike; the medians are over all the starts, and each ratio's
# spread is over the turns' own ratios.
turn=5
turns=$(( (rounds + turn - 1) / turn ))
have_feh=1
command -v feh >/dev/null || have_feh=0
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }
times_of() { "$build/bench/bench_first_picture" "$turn" "$colour" "$@" | sed -n 's/^each //p'; }
ours=() bare=() theirs=() to_bare=() to_feh=()
for ((t = 0; t < turns; ++t)); do
  o=($(times_of "$build/app/vantrel" -p "$game"))
  b=($(times_of "$build/bench/bench_bare_window" "$game/Screenshots/eq000001.bmp"))
  ours+=("${o[@]}") bare+=("${b[@]}")
  to_bare+=($(awk -v a="$(median "${o[@]}")" -v b="$(median "${b[@]}")" 'BEGIN { print a / b }'))
  [ "$have_feh" = 1 ] || continue
  f=($(times_of feh "$game/Screenshots/eq000001.bmp"))
  theirs+=("${f[@]}")
  to_feh+=($(awk -v a="$(median "${o[@]}")" -v b="$(median "${f[@]}")" 'BEGIN { print a / b }'))
done
summary() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "median %.1f ms (from %.1f to %.1f over %d starts)", v[int(NR / 2) + 1], v[1], v[NR], NR }'; }
ratio() {
  local name=$1 all=$2
  shift 2
  printf '%s\n' "$@" | sort -n | awk -v n="$name" -v all="$all" \
    '{ v[NR] = $1 } END { printf "lumivale / %s: %.2f (turns from %.2f to %.2f over %d turns)\n", n, all, v[1], v[NR], NR }'
}
echo "lumivale:    $(summary "${ours[@]}")"
echo "bare window: $(summary "${bare[@]}")"
[ "$have_feh" = 1 ] && echo "feh:         $(summary "${theirs[@]}")"
ratio "bare window" "$(awk -v a="$(median "${ours[@]}")" -v b="$(median "${bare[@]}")" 'BEGIN { print a / b }')" "${to_bare[@]}"
if [ "$have_feh" = 0 ]; then
  echo "feh is not installed (apt-get install feh): no ratio to it"
  exit 0
fi
ratio feh "$(awk -v a="$(median "${ours[@]}")" -v b="$(median "${theirs[@]}")" 'BEGIN { print a / b }')" "${to_feh[@]}"
