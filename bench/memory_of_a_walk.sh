#!/usr/bin/env bash
# Memory of a walk: Lumivale, feh and eog (Debian packages) each maximised on a
# 1920x1080 screen, under Xvfb and openbox with a session bus, step through a
# folder of 50 screenshots at 1080p, 4K and 8K, each step waited for until its
# picture shows on the screen; then the process's resident memory (VmRSS) and
# its proportional share (Pss) are read. Prints each size's medians in MB over
# the runs, with their spread, and ours as a ratio of eog's and feh's; beside
# them the toolkit's floor: a bare Qt window (bench_bare_window) maximised on
# the first picture, which takes no step.
# Usage: bench/memory_of_a_walk.sh BUILD_DIR [RUNS] [SIZE...]   (SIZE as 1920x1080)
set -euo pipefail
source "$(dirname "$0")/desktop_session.sh"
build="$(cd "$1" && pwd)"
runs="${2:-3}"
shift $(($# < 2 ? $# : 2))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160 7680x4320)
steps=50
# The pictures alternate between two colours that nothing else on the screen
# has, so a step has shown its picture once the other colour is on the screen.
colours=(12AB34 A4127B)
for tool in xdotool wmctrl; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (apt-get install $tool)"; exit 2; }
done
viewers=(lumivale bare)
for v in feh eog; do
  if command -v "$v" >/dev/null; then viewers+=("$v"); else echo "$v is not installed (apt-get install $v): no ratio to it"; fi
done

work="$(mktemp -d)"
viewer=""
cleanup() {
  [ -n "$viewer" ] && kill "$viewer" 2>/dev/null
  kill "$wm" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_window_manager

# One folder a size: two pictures, and 50 names linked to them in turn (the
# pixels of a step cost the same memory whatever they show).
make_folder() {
  local size=$1 game="$work/$1/game"
  mkdir -p "$game/Screenshots"
  : >"$game/EverQuest.exe"
  : >"$game/eqclient.ini"
  "$build/tools/makebmp" "$work/$size/a.bmp" "${size%x*}" "${size#*x}" "${colours[0]}"
  "$build/tools/makebmp" "$work/$size/b.bmp" "${size%x*}" "${size#*x}" "${colours[1]}"
  for ((i = 1; i <= steps; ++i)); do
    ln "$work/$size/$([ $((i % 2)) = 1 ] && echo a || echo b).bmp" "$game/Screenshots/$(printf 'eq%06d.bmp' "$i")"
  done
}

# Each run in a home of its own: nothing remembered from the run before.
fresh_home() {
  rm -rf "$work/home"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/home/runtime"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# The window of pid that is mapped, once there is one.
window_of() {
  local w
  until w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | tail -1) && [ -n "$w" ]; do
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.02
  done
  echo "$w"
}

# Waits for the resident size to hold still for 2 s (the work a viewer does
# ahead of the next step ends, and what it gives back once idle), for at most
# 20 s; then prints VmRSS and Pss in kB.
settled_memory() {
  local pid=$1 last=-1 same=0 now
  for ((i = 0; i < 400 && same < 40; ++i)); do
    now=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; last=$now; fi
    sleep 0.05
  done
  echo "$last $(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")"
}

# One walk: prints "RSS PSS" in kB after the last step.
walk() {
  local who=$1 game="$work/$2/game" key=Right w
  fresh_home
  case "$who" in
    lumivale) "$build/app/vantrel" -p "$game" >/dev/null 2>&1 & ;;
    bare) "$build/bench/bench_bare_window" "$game/Screenshots/eq000001.bmp" >/dev/null 2>&1 & ;;
    feh) feh -g 1920x1080 --scale-down -S filename "$game/Screenshots" >/dev/null 2>&1 & ;;
    eog) GSETTINGS_BACKEND=memory eog --new-instance "$game/Screenshots/eq000001.bmp" >/dev/null 2>&1 & ;;
  esac
  viewer=$!
  "$build/bench/bench_wait_colour" "${colours[0]}" || { echo "$who never showed its first picture" >&2; return 1; }
  w=$(window_of "$viewer")
  wmctrl -i -r "$w" -b add,maximized_vert,maximized_horz
  until xprop -id "$w" _NET_WM_STATE | grep -q MAXIMIZED_HORZ; do sleep 0.02; done
  xdotool windowactivate --sync "$w" >/dev/null 2>&1 || true
  [ "$who" = bare ] || for ((i = 2; i <= steps; ++i)); do
    xdotool key "$key"
    "$build/bench/bench_wait_colour" "${colours[$(((i + 1) % 2))]}" ||
      { echo "$who never showed step $i" >&2; return 1; }
  done
  settled_memory "$viewer"
  kill "$viewer"
  wait "$viewer" 2>/dev/null || true
  viewer=""
}

# "median from low to high", of numbers in kB, in MB.
summary() {
  printf '%s\n' "$@" | sort -n |
    awk '{ v[NR] = $1 / 1024 } END { printf "%6.1f (%.1f-%.1f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for size in "${sizes[@]}"; do
  make_folder "$size"
  declare -A rss=() pss=()
  for ((r = 0; r < runs; ++r)); do
    # In turns, so that the machine's drift falls on each alike.
    for who in "${viewers[@]}"; do
      read -r one two < <(walk "$who" "$size")
      rss[$who]+="$one " pss[$who]+="$two "
    done
  done
  echo "== $size, $steps steps, medians of $runs runs in MB (lowest-highest)"
  for who in "${viewers[@]}"; do
    # shellcheck disable=SC2086
    printf '%-9s RSS %s  PSS %s\n' "$who" "$(summary ${rss[$who]})" "$(summary ${pss[$who]})"
  done
  for who in "${viewers[@]:2}"; do
    # shellcheck disable=SC2086
    awk -v a="$(median ${rss[lumivale]})" -v b="$(median ${rss[$who]})" -v pa="$(median ${pss[lumivale]})" \
      -v pb="$(median ${pss[$who]})" -v n="$who" \
      'BEGIN { printf "lumivale / %s: RSS %.2f  PSS %.2f\n", n, a / b, pa / pb }'
  done
  # shellcheck disable=SC2086
  awk -v a="$(median ${rss[lumivale]})" -v b="$(median ${rss[bare]})" -v p="$(( ${size%x*} * ${size#*x} * 4 ))" \
    'BEGIN { printf "lumivale - bare window: RSS %.1f MB, %.2f pictures of this size\n", (a - b) / 1024, (a - b) * 1024 / p }'
  rm -rf "${work:?}/$size"
  unset rss pss
done
