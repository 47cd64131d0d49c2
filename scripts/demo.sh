#!/usr/bin/env bash
# Installs what is needed, builds, makes a demo game folder and starts the
# program on it. With no display it runs under Xvfb, saves a screenshot once
# the first picture shows, closes the program and says where the picture is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# A second copy only hands over to the one that runs, and would show nothing:
# said before anything is installed or built.
if lock="$("$root/scripts/mark-held.sh")"; then
  echo "demo.sh: a copy of the program already runs as this user (it holds $lock); close it and run the demo again." >&2
  exit 1
fi
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
demo="$root/demo"
"$root/build/tools/makegamefolder" "$demo/game" >/dev/null
echo "Demo game folder: $demo/game"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/app/vantrel" -p "$demo/game"
fi

shot="$demo/screenshot.png"
rm -f "$shot"
export LUMIVALE_DEMO_SHOT="$shot" LUMIVALE_BIN="$root/build/app/vantrel" LUMIVALE_GAME="$demo/game"
# The demo keeps its settings apart from the user's own.
export XDG_CONFIG_HOME="$demo/config" XDG_RUNTIME_DIR="$demo/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Each wait below is for something to happen, bounded by a deadline; the
# program ending first (another copy took over, it failed) ends it at once.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  until_deadline() {  # SECONDS CONDITION...: 0 once it holds, 1 at the deadline or when the program is gone
    local end=$((SECONDS + $1)); shift
    while [ $SECONDS -lt $end ]; do
      "$@" && return 0
      [ -n "${app:-}" ] && ! kill -0 "$app" 2>/dev/null && { "$@"; return; }
      sleep 0.1
    done
    return 1
  }
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
  # The caption gains its version at the first activation, right before the first picture shows.
  shown() { xdotool search --onlyvisible --name "^Lumivale 1\.3$" >/dev/null 2>&1; }
  # Painted: the screen holds the many colours of the first picture (the bare window,
  # its text and frame hold a few hundred at most; the first demo picture, more).
  painted() { [ "$(import -window root -depth 8 png:- 2>/dev/null | identify -format %k - 2>/dev/null)" -gt 800 ] 2>/dev/null; }
  openbox >/dev/null 2>&1 & wm=$!
  # Let the window manager take the screen before the window maps.
  until_deadline 30 wm_ready
  "$LUMIVALE_BIN" -p "$LUMIVALE_GAME" & app=$!
  if ! until_deadline 60 shown; then
    if kill -0 "$app" 2>/dev/null; then
      echo "demo.sh: the window did not show within a minute" >&2
      kill "$app" 2>/dev/null
    elif lock="$("$0/scripts/mark-held.sh")"; then
      echo "demo.sh: a copy of the program already runs as this user (it holds $lock); close it and run the demo again." >&2
    else
      wait "$app"
      echo "demo.sh: the program ended (code $?) before its window showed" >&2
    fi
    kill "$wm" 2>/dev/null
    exit 1
  fi
  until_deadline 30 painted || { echo "demo.sh: the window showed but its picture was never painted" >&2; kill "$app" "$wm" 2>/dev/null; exit 1; }
  import -window root "$LUMIVALE_DEMO_SHOT"
  xdotool search --onlyvisible --name "^Lumivale 1\.3$" windowactivate --sync key alt+x >/dev/null 2>&1
  until_deadline 30 eval "! kill -0 $app 2>/dev/null" || kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  kill "$wm" 2>/dev/null
  exit 0
' "$root"
echo "Screenshot: $shot"
