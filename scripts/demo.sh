#!/usr/bin/env bash
# Installs what is needed, builds, makes a demo game folder and starts the
# program on it. With no display it runs under Xvfb, saves a screenshot once
# the first picture shows, closes the program and says where the picture is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
demo="$root/demo"
"$root/build/tools/makegamefolder" "$demo/game" >/dev/null
echo "Demo game folder: $demo/game"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/app/vantrel" -p "$demo/game"
fi

shot="$demo/screenshot.png"
export LUMIVALE_DEMO_SHOT="$shot" LUMIVALE_BIN="$root/build/app/vantrel" LUMIVALE_GAME="$demo/game"
# The demo keeps its settings apart from the user's own.
export XDG_CONFIG_HOME="$demo/config" XDG_RUNTIME_DIR="$demo/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  openbox >/dev/null 2>&1 & wm=$!
  # Let the window manager take the screen before the window maps.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  "$LUMIVALE_BIN" -p "$LUMIVALE_GAME" & app=$!
  # The caption gains its version at the first activation, right before the
  # first picture is shown; then give it a moment to paint.
  for _ in $(seq 1 100); do
    xdotool search --name "^Lumivale 1.3$" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1
  import -window root "$LUMIVALE_DEMO_SHOT"
  xdotool search --name "^Lumivale 1.3$" windowactivate --sync key alt+x >/dev/null 2>&1 || kill $app
  wait $app || true
  kill $wm 2>/dev/null || true
'
echo "Screenshot: $shot"
