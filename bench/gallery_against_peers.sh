#!/usr/bin/env bash
# A gallery of 1,000 1080p screenshots made from an empty thumbnail cache, by
# Lumivale (its gallery, Ctrl+G), gthumb and qimgv (Debian packages), in turns
# under Xvfb and openbox with a session bus, each in a maximised 1920x1080
# window. Each is timed from its start to the last thumbnail written into its
# cache: Lumivale and gthumb write the freedesktop cache, qimgv a folder of
# its own. qimgv makes thumbnails only for what its view shows, so it is
# scrolled a page at a time, each page as soon as its thumbnails stop coming;
# the quiet moment that tells so is taken off its time. Prints each median
# with its spread, and theirs over ours.
# Usage: bench/gallery_against_peers.sh BUILD_DIR [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/desktop_session.sh"
build="$(cd "$1" && pwd)"
rounds="${2:-3}"
pictures=1000
quiet_ms=60  # qimgv's page is done when no thumbnail came for this long

work="$(mktemp -d)"
child=""
trap '[ -n "$child" ] && kill "$child" 2>/dev/null; kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
start_window_manager

# Hard links of one file: a thousand names, each its own URI and thumbnail,
# read from memory by all three alike.
game="$work/game"
mkdir -p "$game/Screenshots"
: >"$game/EverQuest.exe"
: >"$game/eqclient.ini"
"$build/tools/makebmp" "$work/source.bmp" 1920 1080 12AB34
for ((i = 1; i <= pictures; ++i)); do
  ln "$work/source.bmp" "$(printf '%s/Screenshots/eq%06d.bmp' "$game" "$i")"
done

now_ms() { date +%s%3N; }
count() { find "$1" -type f -name '*.png' 2>/dev/null | wc -l; }

# A fresh home and cache for each run: nothing made before is found.
fresh_home() {
  rm -rf "$work/home"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
  export XDG_RUNTIME_DIR="$work/home/runtime"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

window_of() {  # the pid's first visible window, waited for
  local w=""
  until [ -n "$w" ]; do
    w="$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1 || true)"
    [ -n "$w" ] || sleep 0.02
  done
  echo "$w"
}

maximise() { wmctrl -i -r "$1" -b add,maximized_vert,maximized_horz; }

stop_child() {
  kill "$child" 2>/dev/null || true
  wait "$child" 2>/dev/null || true
  child=""
}

# Each run prints its milliseconds from the start to the last thumbnail.
run_ours() {
  fresh_home
  local cache="$XDG_CACHE_HOME/thumbnails" start w
  start=$(now_ms)
  "$build/app/vantrel" -p "$game" >/dev/null 2>&1 &
  child=$!
  w="$(window_of "$child")"
  maximise "$w"
  xdotool key --window "$w" ctrl+g
  until [ "$(count "$cache")" -ge "$pictures" ]; do sleep 0.01; done
  echo $(($(now_ms) - start))
  stop_child
}

run_gthumb() {
  fresh_home
  local cache="$XDG_CACHE_HOME/thumbnails" start w
  start=$(now_ms)
  gthumb "$game/Screenshots" >/dev/null 2>&1 &
  child=$!
  w="$(window_of "$child")"
  maximise "$w"
  until [ "$(count "$cache")" -ge "$pictures" ]; do sleep 0.01; done
  echo $(($(now_ms) - start))
  stop_child
}

run_qimgv() {
  fresh_home
  local cache="$XDG_CACHE_HOME/qimgv/thumbnails" start w n last changed pages=0
  start=$(now_ms)
  qimgv "$game/Screenshots" >/dev/null 2>&1 &
  child=$!
  w="$(window_of "$child")"
  maximise "$w"
  last=0
  changed=$(now_ms)
  while :; do
    n=$(count "$cache")
    [ "$n" -ge "$pictures" ] && break
    if [ "$n" != "$last" ]; then
      last=$n
      changed=$(now_ms)
    elif [ "$n" -gt 0 ] && [ $(($(now_ms) - changed)) -ge "$quiet_ms" ]; then
      xdotool key --window "$w" Page_Down
      pages=$((pages + 1))
      changed=$(now_ms)
    fi
    sleep 0.005
  done
  echo $(($(now_ms) - start - pages * quiet_ms))
  stop_child
}

for peer in gthumb qimgv wmctrl; do
  command -v "$peer" >/dev/null || { echo "$peer is not installed (apt-get install gthumb qimgv wmctrl)"; exit 1; }
done

ours=() gthumbs=() qimgvs=()
for ((r = 0; r < rounds; ++r)); do
  ours+=("$(run_ours)")
  gthumbs+=("$(run_gthumb)")
  qimgvs+=("$(run_qimgv)")
done
summary() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "median %d ms (from %d to %d over %d runs)", v[int(NR / 2) + 1], v[1], v[NR], NR }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }
echo "start to the last of $pictures thumbnails, empty cache:"
echo "lumivale: $(summary "${ours[@]}")"
echo "gthumb:   $(summary "${gthumbs[@]}")"
echo "qimgv:    $(summary "${qimgvs[@]}")"
awk -v a="$(median "${ours[@]}")" -v g="$(median "${gthumbs[@]}")" -v q="$(median "${qimgvs[@]}")" \
  'BEGIN { printf "gthumb / lumivale: %.1f\nqimgv / lumivale: %.1f\n", g / a, q / a }'
