#!/usr/bin/env bash
# The real program under Xvfb and openbox, driven with xdotool as a person
# would: keys and clicks in, window geometry, files, settings and screen
# pixels out. Usage: e2e.sh VANTREL MAKEBMP DROPTARGET
set -uo pipefail
if [ -z "${LUMIVALE_E2E_INNER:-}" ]; then
  export LUMIVALE_E2E_INNER=1
  # As a user of its own, beside whatever copy of the program the player runs,
  # with a session bus of its own as a desktop has: the desktop's GIO modules
  # (gvfs) are at work in the program as they are for a player.
  here="$(cd "$(dirname "$0")" && pwd)"
  exec "$here/../support/private_user.sh" "$here/../.." "$(dirname "$1")" "$(dirname "$2")" "$(dirname "$3")" \
    --session-bus -- "$0" "$@"
fi
VANTREL="$1"
MAKEBMP="$2"
DROPTARGET="$3"
unset QT_QPA_PLATFORM
# The listeners share a module; no bytecode of it is left in the checkout.
export PYTHONDONTWRITEBYTECODE=1
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  kill "$wm" 2>/dev/null
  kill "$xserver" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The suite's display; -ac lets the scenario that runs as an unprivileged user
# reach it. Xvfb finds a free number itself: in a private /tmp the lock files
# of the servers outside are not seen, but their sockets (in the abstract
# namespace) are, so a number guessed from the lock files may be taken.
Xvfb -displayfd 3 -ac -screen 0 1280x1024x24 3>"$work/suite-display" >/dev/null 2>&1 &
xserver=$!
until [ -s "$work/suite-display" ]; do
  kill -0 "$xserver" 2>/dev/null || { echo "the X server did not start"; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$work/suite-display")"

openbox >/dev/null 2>&1 &
wm=$!
pids+=("$wm")

passed=0
failed=0
scenario=""
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL [$scenario]: $*"; }
# A check holds its whole condition as one text, evaluated here, so no part of
# it can run outside the check: check "what" '[ "$a,$b" = 1,2 ]'.
# More words than that is the slip this guards against, and fails loudly.
check() {
  if [ $# -ne 2 ]; then bad "$1 (a check takes one condition in quotes, got $(($# - 1)) words)"; return; fi
  if eval "$2"; then ok; else bad "$1"; fi
}

# Polls a condition; a deadline, not a pause, decides how long.
wait_for() {
  local deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
gone() { ! kill -0 "$1" 2>/dev/null; }
# Waits for a server started in the background to be ready, for as long as it
# runs: a loaded machine only makes it slower (the test's own time limit
# still bounds the wait), and one that has ended will never be ready.
wait_ready() {  # PID CONDITION...
  local pid="$1"; shift
  until "$@"; do
    gone "$pid" && { "$@"; return; }
    sleep 0.05
  done
}
# As EWMH has it: the root names a window that names itself and its manager,
# so a manager that died (its mark left on the root) is not taken for one.
wm_ready() {
  local child
  child="$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*$')" || return 1
  [ "$(xprop -id "$child" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*$')" = "$child" ] &&
    xprop -id "$child" _NET_WM_NAME 2>/dev/null | grep -q ' = '
}
wait_ready "$wm" wm_ready || { echo "window manager did not start"; exit 1; }

# A display of its own for one scenario: another screen size, with or without
# a window manager. Sets DISPLAY until leave_screen gives the suite's back.
suite_display="$DISPLAY"
other_screen() {  # SIZE [openbox|icewm|fluxbox|xfwm4|mutter]
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -ac 3>"$work/display" >/dev/null 2>&1 &
  pids+=("$!")
  # The server writes its display's number once it takes clients.
  wait_ready "$!" test -s "$work/display" || return 1
  export DISPLAY=":$(head -n 1 "$work/display")"
  if [ -n "${2:-}" ]; then
    start_manager "$2"
    wait_ready "$manager_pid" wm_ready || return 1
  fi
}
# Xfce's and GNOME's managers want a session bus, and would talk to a session
# manager and composite were they let; each gets a bus of its own.
start_manager() {  # NAME; sets manager_pid
  case "$1" in
    xfwm4) dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 & ;;
    mutter) dbus-run-session -- mutter --x11 --replace --sm-disable >/dev/null 2>&1 & ;;
    *) "$1" >/dev/null 2>&1 & ;;
  esac
  manager_pid=$!
  pids+=("$manager_pid")
}
leave_screen() { export DISPLAY="$suite_display"; }
# Runs STEPS with the program started on GAME, and closes it after.
in_window() {  # GAME STEPS
  start -p "$1"
  if main_window; then
    "$2"
    stop
  else
    bad "no main window"
  fi
}
# The same on a screen of SIZE of its own under openbox.
on_screen() {  # SIZE GAME STEPS
  under openbox "$1" "$2" "$3"
}
# The same under the window manager WM (openbox, icewm, or none).
under() {  # WM SIZE GAME STEPS
  local manager="$1"
  [ "$manager" = none ] && manager=""
  if other_screen "$2" $manager; then
    in_window "$3" "$4"
  else
    bad "no second screen"
  fi
  leave_screen
}
# Stores the window's placement as a close would have left it.
store_placement() {  # LEFT TOP WIDTH HEIGHT MAXIMISED
  mkdir -p "$XDG_CONFIG_HOME/Tessivar/Vantrel"
  printf 'WINE REGISTRY Version 2\n\n[Software\\\\Tessivar\\\\Skarvel\\\\Vantrel] 1\n"Left"="%s"\n"Top"="%s"\n"Width"="%s"\n"Height"="%s"\n"Maximised"="%s"\n' \
    "$@" >"$XDG_CONFIG_HOME/Tessivar/Vantrel/user.reg"
}

# Each user has a home and every XDG folder of their own, apart from the
# home (so a program that took the home's folders for them is caught): the
# machine's Wine prefixes and Steam libraries decide nothing, and thumbnails
# and the Trash land in the scenario's folders, never the caller's.
fresh_user() {
  local user="$work/$1"
  export HOME="$user/home" XDG_CONFIG_HOME="$user/config" XDG_CACHE_HOME="$user/cache" XDG_DATA_HOME="$user/data" \
    XDG_STATE_HOME="$user/state" XDG_RUNTIME_DIR="$user/runtime" \
    XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg
  unset WINEPREFIX
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}
make_game() {  # DIR, then NAME:W:H:LEFT[:RIGHT] ...
  local dir="$1"; shift
  mkdir -p "$dir/Screenshots"
  : > "$dir/EverQuest.exe"
  : > "$dir/eqclient.ini"
  for spec in "$@"; do
    IFS=: read -r name w h left right <<<"$spec"
    "$MAKEBMP" "$dir/Screenshots/$name" "$w" "$h" "$left" ${right:+"$right"}
  done
}
start() {
  "$VANTREL" "$@" >/dev/null 2>&1 &
  app=$!
  pids+=("$app")
}
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
main_window() {
  wait_for has_window '^Lumivale 1\.3$' || return 1
  wid="$(window_named '^Lumivale 1\.3$')"
}
geometry() {  # sets X Y W H of the window's client area
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print "X=" $4} /Absolute upper-left Y/{print "Y=" $4} /Width:/{print "W=" $2} /Height:/{print "H=" $2}')"
}
outer() {  # sets OX OY OW OH of the whole window, the manager's frame included
  geometry "$1"
  local l=0 r=0 t=0 b=0 extents
  # No manager, no frame: the property is not there.
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '= [0-9, ]*$' | tr -d '=')"
  [ -n "$extents" ] && IFS=', ' read -r l r t b <<<"$extents"
  OX=$((X - l)) OY=$((Y - t)) OW=$((W + l + r)) OH=$((H + t + b))
}
pixel() {  # colour at client point x y of the main window, as RRGGBB
  geometry "$wid"
  import -window root -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'
}
colour_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
screen_colour_is() {  # X Y RRGGBB on the screen itself
  [ "$(import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#')" = "$3" ]
}
size_is() { geometry "$1"; [ "$W" -eq "$2" ] && [ "$H" -eq "$3" ]; }
# The view's middle: the list column is 140 wide and the view starts 45 down.
view_colour_is() { colour_is $((140 + $1)) $((45 + $2)) "$3"; }
keys() {
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1
  xdotool key --clearmodifiers "$@"
}
stop() {
  keys alt+x
  wait_for gone "$app"
}
# Whatever a scenario left running goes before the next one starts.
# Each is waited for: a program killed but not yet gone still holds its
# single-instance mark, and the next scenario's copy would find it.
end_scenario() {
  for p in "${pids[@]}"; do [ "$p" != "$wm" ] && kill -9 "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  pids=("$wm")
}
outer_is() { outer "$wid"; [ "$OW" -eq "$1" ] && [ "$OH" -eq "$2" ]; }
placed_as() { outer "$wid"; [ "$OX $OY $OW $OH" = "$1" ]; }
no_window() { ! has_window "$1"; }
is_maximised() { xprop -id "$wid" _NET_WM_STATE | grep -q MAXIMIZED_VERT; }
restored_to() { ! is_maximised && outer_is "$1" "$2"; }
value_is() { [ "$(value_of "$1" "$2")" = "$3" ]; }
clipboard_image_is() {  # WxH of the PNG the clipboard gives
  xclip -selection clipboard -t image/png -o >"$work/clip.png" 2>/dev/null &&
    [ "$(identify -format %wx%h "$work/clip.png" 2>/dev/null)" = "$1" ]
}
value_of() {  # HIVE VALUE → the stored text
  grep -o "^\"$2\"=\"[^\"]*\"" "$XDG_CONFIG_HOME/Tessivar/Vantrel/$1" 2>/dev/null | head -n 1 | sed 's/.*="\(.*\)"/\1/'
}

# ---------------------------------------------------------------------------
scenario="first start"
fresh_user first
make_game "$work/game" eq000001.bmp:1024:768:FF0000 eq000002.bmp:800:600:00FF00 eq000003.bmp:640:480:0000FF
cp "$work/game/Screenshots/eq000001.bmp" "$work/eq000001.kept"
start -p "$work/game"
if main_window; then
  outer "$wid"
  check "640x480 outer at first start (got ${OW}x${OH})" '[ "${OW}x${OH}" = 640x480 ]'
  check "centred at 320,272 (got $OX,$OY)" '[ "$OX,$OY" = 320,272 ]'
  check "first picture shown" 'wait_for view_colour_is 205 160 FF0000'

  scenario="accelerators"
  keys alt+n
  check "Alt+N shows the second picture" 'wait_for view_colour_is 205 160 00FF00'
  keys alt+l
  check "Alt+L shows the last picture" 'wait_for view_colour_is 205 160 0000FF'
  keys alt+f
  check "Alt+F shows the first picture" 'wait_for view_colour_is 205 160 FF0000'

  scenario="size limits"
  xdotool windowsize "$wid" 300 200
  check "held at 640x480 outer" 'wait_for outer_is 640 480'
  xdotool windowsize "$wid" 1900 1500
  check "held at 1600x1200 outer" 'wait_for outer_is 1600 1200'
  # A real drag of the frame's bottom-right corner, far inward, stops at the outer minimum.
  xdotool windowsize "$wid" 900 700
  wait_for eval 'geometry "$wid"; [ "$W" -eq 900 ]'
  outer "$wid"
  xdotool mousemove $((OX + OW - 2)) $((OY + OH - 2)) mousedown 1
  xdotool mousemove $((OX + OW - 100)) $((OY + OH - 100))
  xdotool mousemove $((OX + 100)) $((OY + 100)) mouseup 1
  check "a border drag stops at 640x480 outer" 'wait_for outer_is 640 480'
  xdotool windowsize "$wid" 300 200
  wait_for eval 'outer "$wid"; [ "$OW" -eq 640 ]'

  scenario="maximise and restore"
  outer "$wid"
  normal="$OX $OY $OW $OH"
  for round in 1 2 3; do
    wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
    wait_for eval 'xprop -id "$wid" _NET_WM_STATE | grep -q MAXIMIZED_VERT' || { bad "round $round: not maximised"; break; }
    wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
    # The maximised frame differs from the normal one; the window must come back as it was.
    wait_for eval 'outer "$wid"; [ "$OX $OY $OW $OH" = "$normal" ]' || { outer "$wid"; bad "round $round: back at $OX $OY $OW $OH, not $normal"; break; }
  done
  ok

  scenario="second start"
  before="$(xwininfo -id "$wid" | md5sum)"
  "$VANTREL" -p "$work/game" >/dev/null 2>&1 &
  second=$!
  check "a second copy ends" 'wait_for gone "$second"'
  wait "$second"
  check "and ends with code 0" '[ $? -eq 0 ]'
  check "one window only" '[ "$(xdotool search --onlyvisible --name "^Lumivale" | wc -l)" -eq 1 ]'
  check "the first window is unchanged" '[ "$(xwininfo -id "$wid" | md5sum)" = "$before" ]'

  scenario="the demo beside a running copy"
  # It would hand over to this copy and show nothing: it says so at once,
  # before it installs or builds anything.
  ( unset DISPLAY WAYLAND_DISPLAY; "$(dirname "$0")/../../scripts/demo.sh" >"$work/demo.out" 2>"$work/demo.err" )
  code=$?
  check "demo.sh fails (got $code)" '[ "$code" -ne 0 ]'
  check "saying that a copy runs ($(head -n 1 "$work/demo.err"))" \
    'grep -q "^demo\.sh: a copy of the program already runs as this user (it holds .*TS_Vantrel\.lock); close it" "$work/demo.err"'
  check "no screenshot claimed" '[ ! -s "$work/demo.out" ]'
  check "no stray line ($(wc -l <"$work/demo.err") lines)" '[ "$(wc -l <"$work/demo.err")" -eq 1 ]'

  scenario="delete with Enter"
  keys alt+d
  if wait_for has_window '^Confirm$'; then
    outer "$(window_named '^Confirm$')"
    check "the box is centred by its outer size (got $OX,$OY ${OW}x${OH})" '[ $(( (OX + OW / 2 - 640) ** 2 + (OY + OH / 2 - 512) ** 2 <= 2 )) -eq 1 ]'
    xdotool key Return
    check "the file is gone" 'wait_for test ! -e "$work/game/Screenshots/eq000001.bmp"'
    check "into the Trash" 'cmp -s "$XDG_DATA_HOME/Trash/files/eq000001.bmp" "$work/eq000001.kept"'
    check "with where it came from" 'grep -qx "Path=$work/game/Screenshots/eq000001.bmp" "$XDG_DATA_HOME/Trash/info/eq000001.bmp.trashinfo"'
    # On a desktop the Trash goes through GIO with gvfs's module loaded in the
    # program and at work on the session bus (the suite's own): the program
    # must not depend on its absence. (The window manager may start the daemon
    # too; the module in the program's own memory is the program's.)
    gvfs_module="$(pkg-config --variable=giomoduledir gio-2.0)/libgvfsdbus.so"
    if [ -e "$gvfs_module" ]; then
      check "with the desktop's gvfs at work (in the program, its daemon on the bus)" \
        'grep -qF "$gvfs_module" "/proc/$app/maps" && dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.gtk.vfs.Daemon 2>/dev/null | grep -q "boolean true"'
    else
      echo "note [$scenario]: gvfs is not installed; the Trash went through GIO's own local files"
    fi
    check "the next picture is shown" 'wait_for view_colour_is 205 160 00FF00'
    # The focus is back in the list, not on Exit: Down goes on to the next picture.
    xdotool key Down
    check "Down after the box shows the next picture" 'wait_for view_colour_is 205 160 0000FF'
    scenario="copy to the clipboard"
    xdotool key ctrl+c
    check "Ctrl+C puts the picture on the clipboard as an image" 'wait_for clipboard_image_is 640x480'
    check "and as the file" 'xclip -selection clipboard -t text/uri-list -o | tr -d "\\r" | grep -qx "file://$work/game/Screenshots/eq000003.bmp"'
    check "and to file managers as a file copied" '[ "$(xclip -selection clipboard -t x-special/gnome-copied-files -o)" = "$(printf "copy\nfile://%s" "$work/game/Screenshots/eq000003.bmp")" ]'
    scenario="copy a region to the clipboard"
    # From the keyboard, so its size is the picture's own whatever the view's
    # scale: the whole picture less a step each way.
    xdotool key shift+Left shift+Up ctrl+c
    check "Shift+arrows and Ctrl+C put the region alone on the clipboard" 'wait_for clipboard_image_is 630x470'
    check "without the file" '! xclip -selection clipboard -t TARGETS -o | grep -qx text/uri-list'
    xdotool key Escape ctrl+c
    check "Escape lets it go: Ctrl+C is the whole picture again" 'wait_for clipboard_image_is 640x480'
  else
    bad "no confirmation box"
  fi

  scenario="close and restart"
  xdotool windowmove "$wid" 100 120
  xdotool windowsize "$wid" 700 520
  wait_for eval 'geometry "$wid"; [ "$W" -eq 700 ] && [ "$H" -eq 520 ]'
  outer "$wid"
  placed="$OX $OY $OW $OH"
  stop
  check "closed" 'gone "$app"'
  check "outer width stored" '[ "$(value_of user.reg Width)" = "$OW" ]'
  check "outer height stored" '[ "$(value_of user.reg Height)" = "$OH" ]'
  # Ten rounds: a size measured one way and applied another would drift each time.
  for round in $(seq 1 10); do
    start -p "$work/game"
    main_window || { bad "no window after restart $round"; break; }
    wait_for eval 'outer "$wid"; [ "$OX $OY $OW $OH" = "$placed" ]'
    outer "$wid"
    [ "$OX $OY $OW $OH" = "$placed" ] || { bad "round $round: back at $OX $OY $OW $OH, not $placed"; stop; break; }
    stop
  done
  ok
else
  bad "no main window"
fi

end_scenario
# ---------------------------------------------------------------------------
scenario="the focus after a confirmed Delete"
fresh_user delfocus
make_game "$work/delfocus" eq1.bmp:320:200:FF0000 eq2.bmp:320:200:00FF00 eq3.bmp:320:200:0000FF \
  eq4.bmp:320:200:FFFF00 eq5.bmp:320:200:00FFFF
# From the second entry, Tab reaches First and Tab again Back; after the box
# Space clicks the button that held the focus, and both show the first picture.
focus_stays_after_delete() {
  local button tabs shown
  for round in "First:Tab:0000FF" "Back:Tab Tab:FFFF00"; do
    IFS=: read -r button tabs shown <<<"$round"
    keys alt+p alt+n
    wait_for view_colour_is 205 160 "$(case $button in First) echo 00FF00;; *) echo 0000FF;; esac)" || bad "$button: not at the second entry"
    # shellcheck disable=SC2086
    keys $tabs alt+d
    wait_for has_window '^Confirm$' || { bad "$button: no confirmation box"; return; }
    xdotool key Return
    wait_for no_window '^Confirm$'
    check "$button: the next picture is shown" 'wait_for view_colour_is 205 160 "$shown"'
    xdotool key space
    check "$button kept the focus: Space goes to the first picture" 'wait_for view_colour_is 205 160 FF0000'
    check "$button: and Scale was not toggled" '! value_is user.reg Crop 1'
  done
}
in_window "$work/delfocus" focus_stays_after_delete
end_scenario
# ---------------------------------------------------------------------------
scenario="scale off and pan"
fresh_user pan
make_game "$work/pan" eq1.bmp:1024:768:FF0000:0000FF
start -p "$work/pan"
if main_window; then
  keys alt+s
  check "cropped: the left of the picture at view x 380" 'wait_for view_colour_is 380 100 FF0000'
  check "Crop stored" 'wait_for value_is user.reg Crop 1'
  geometry "$wid"
  xdotool mousemove $((X + 140 + 350)) $((Y + 45 + 150)) mousedown 1
  xdotool mousemove $((X + 140 + 200)) $((Y + 45 + 150))
  xdotool mousemove $((X + 140 + 50)) $((Y + 45 + 150)) mouseup 1
  check "dragged 300 left: the right half shows at view x 380" 'wait_for view_colour_is 380 100 0000FF'
  stop
else
  bad "no main window"
fi

end_scenario
# ---------------------------------------------------------------------------
scenario="folder that is not valid"
fresh_user invalid
start -p "$work/nonexistent"
# The search asks with the folder picker first; cancelling it leaves the error.
if wait_for has_window '^Browse for Folder$'; then
  xdotool windowactivate --sync "$(window_named '^Browse for Folder$')" key Escape
else
  bad "no folder picker"
fi
if wait_for has_window '^Error$'; then
  ok
  xdotool windowactivate --sync "$(window_named '^Error$')" key Return
  check "the error box closes" 'wait_for no_window "^Error$"'
  check "the program goes on" 'main_window'
  stop
else
  bad "no error box"
fi

end_scenario
# ---------------------------------------------------------------------------
scenario="not a bitmap"
fresh_user broken
make_game "$work/broken" eq1.bmp:320:200:00FF00
printf 'not a picture' > "$work/broken/Screenshots/eq2.bmp"
start -p "$work/broken"
if main_window; then
  keys alt+n
  if wait_for has_window '^Lumivale$'; then
    ok
    xdotool windowactivate --sync "$(window_named '^Lumivale$')" key Return
    check "the box closes" 'wait_for no_window "^Lumivale$"'
    check "the program still runs" 'kill -0 "$app"'
    check "the previous picture stays" 'view_colour_is 205 160 00FF00'
    stop
  else
    bad "no error box"
  fi
else
  bad "no main window"
fi

end_scenario
# ---------------------------------------------------------------------------
scenario="twenty starts at once"
fresh_user crowd
starters=()
for _ in $(seq 1 20); do
  "$VANTREL" -p "$work/game" >/dev/null 2>&1 &
  starters+=($!)
  pids+=($!)
done
check "a window comes up" 'main_window'
running=0
exits_ok=1
for p in "${starters[@]}"; do
  if [ "$p" -ne 0 ] && wait_for gone "$p" 2>/dev/null; then
    wait "$p" || exits_ok=0
  else
    running=$((running + 1))
    app=$p
  fi
done 2>/dev/null
check "exactly one stays (got $running)" '[ "$running" -eq 1 ]'
check "the others exit with 0" '[ "$exits_ok" -eq 1 ]'
check "one window" '[ "$(xdotool search --onlyvisible --name "^Lumivale" | wc -l)" -eq 1 ]'
stop

end_scenario
# ---------------------------------------------------------------------------
scenario="killed while saving"
fresh_user killed
for round in $(seq 1 10); do
  start -p "$work/game"
  main_window || { bad "no window in round $round"; break; }
  keys alt+x
  kill -9 "$app" 2>/dev/null
  wait "$app" 2>/dev/null
done
hive="$XDG_CONFIG_HOME/Tessivar/Vantrel/user.reg"
check "the hive still reads" 'grep -q "^WINE REGISTRY Version 2" "$hive"'
check "nothing was set aside as damaged" '[ -z "$(ls "$XDG_CONFIG_HOME/Tessivar/Vantrel" | grep damaged)" ]'

end_scenario
# ---------------------------------------------------------------------------
scenario="missing picture folder"
fresh_user nopics
mkdir -p "$work/nopics"
: > "$work/nopics/EverQuest.exe"
: > "$work/nopics/eqclient.ini"
start -p "$work/nopics"
check "starts" 'main_window'
check "no error box" '! has_window "^Error$"'
stop
end_scenario

# ---------------------------------------------------------------------------
scenario="view maximises what the screen cannot hold"
fresh_user view
make_game "$work/view" eq1.bmp:1000:870:FF8000
start -p "$work/view"
if main_window; then
  # Until its first picture shows, the program is still making its window:
  # View would find no picture, and a change of state by the manager could
  # cross the program's own.
  check "first picture shown" 'wait_for view_colour_is 205 160 FF8000'
  keys alt+v
  check "maximised" 'wait_for is_maximised'
  stop
  check "closed maximised, it is stored so" 'value_is user.reg Maximised 1'
  # As a normal close at 700x520 and a later maximised one leave it.
  printf 'WINE REGISTRY Version 2\n\n[Software\\\\Tessivar\\\\Skarvel\\\\Vantrel] 1\n"Left"="100"\n"Top"="120"\n"Width"="700"\n"Height"="520"\n"Maximised"="1"\n' \
    >"$XDG_CONFIG_HOME/Tessivar/Vantrel/user.reg"
  start -p "$work/view"
  if main_window; then
    check "and it opens maximised again" 'wait_for is_maximised'
    check "with its first picture" 'wait_for view_colour_is 205 160 FF8000'
    # Restored, it comes back at its outer size: the stored one, or the design's when none was stored.
    sw="$(value_of user.reg Width)" sh="$(value_of user.reg Height)"
    sw="${sw:-640}" sh="${sh:-480}"
    wmctrl -ir "$wid" -b remove,maximized_vert,maximized_horz
    check "restored to its outer size ${sw}x${sh}" 'wait_for restored_to "$sw" "$sh"'
    stop
  else
    bad "no main window on the second start"
  fi
else
  bad "no main window"
fi
end_scenario

# ---------------------------------------------------------------------------
scenario="the first frame is the outer size"
fresh_user frame
make_game "$work/frame" eq1.bmp:640:480:00FF00
# Every frame the manager makes on the root, from before the program starts:
# a property set on the root shows the listener is ready.
stdbuf -oL xev -root -event substructure -event property >"$work/root-events" 2>/dev/null &
pids+=("$!")
listening() {
  xprop -root -f _LUMIVALE_READY 8s -set _LUMIVALE_READY 1
  grep -q _LUMIVALE_READY "$work/root-events"
}
wait_for listening || bad "no listener on the root"
frame_sizes() {  # the sizes the frame around window $1 took, one per line
  local frame
  frame="$(grep -A1 '^ReparentNotify' "$work/root-events" | grep -o "window $(printf '0x%x' "$1"), parent 0x[0-9a-f]*" | sed 's/.*parent //' | head -n 1)"
  grep -A1 '^ConfigureNotify' "$work/root-events" | grep "window $frame," | grep -o 'width [0-9]*, height [0-9]*' | grep -v 'width 1, height 1'
}
first_frame() {
  wait_for outer_is 640 480
  check "mapped at 640x480 outer, with no other size before (got $(frame_sizes "$wid" | tr '\n' ' '))" '[ "$(frame_sizes "$wid" | sort -u)" = "width 640, height 480" ]'
}
in_window "$work/frame" first_frame
end_scenario

# ---------------------------------------------------------------------------
scenario="view grows the window where it stands"
fresh_user grow
make_game "$work/grow" eq1.bmp:1000:800:FF8000
placed_at() { outer "$wid"; [ "$OX,$OY" = "$1" ]; }
grow_in_place() {
  wait_for view_colour_is 205 160 FF8000 || bad "the first picture is not shown"
  xdotool windowmove "$wid" 500 400
  wait_for eval 'geometry "$wid"; [ "$X,$Y" = 500,400 ]'
  outer "$wid"
  local before="$OX,$OY"
  keys alt+v
  # Grown past the screen's bottom and right edges, which the manager would
  # rather not allow: the window stays where it was all the same.
  check "grown to show the picture whole" 'wait_for outer_is 1234 978'
  check "at its place $before" 'wait_for placed_at "$before"'
}
in_window "$work/grow" grow_in_place
end_scenario

# ---------------------------------------------------------------------------
scenario="maximised on a 1920x1080 screen"
fresh_user wide
make_game "$work/wide" eq1.bmp:2400:1300:336699
maximise_wide() {
  wait_for view_colour_is 205 160 336699 || bad "the first picture is not shown"
  keys alt+v
  check "maximised" 'wait_for is_maximised'
  check "and as wide as the screen (got ${OW:-?})" 'wait_for outer_is 1920 1080'
}
on_screen 1920x1080 "$work/wide" maximise_wide
end_scenario

# ---------------------------------------------------------------------------
scenario="full screen on a 1920x1080 screen"
fresh_user full
make_game "$work/full" eq1.bmp:800:600:FF0000 eq2.bmp:800:600:00FF00
full_screen() {
  outer "$wid"
  local before="$OX $OY $OW $OH"
  keys F11
  if ! wait_for has_window '^Lumivale full screen$'; then
    bad "no full screen"
    return
  fi
  full="$(window_named '^Lumivale full screen$')"
  check "F11 fills the screen" 'wait_for size_is "$full" 1920 1080'
  check "with the picture in its middle" 'wait_for screen_colour_is 960 540 FF0000'
  xdotool key Right
  check "Right shows the next picture there" 'wait_for screen_colour_is 960 540 00FF00'
  xdotool key Escape
  check "Escape comes back" 'wait_for no_window "^Lumivale full screen$"'
  outer "$wid"
  check "to the window as it was ($OX $OY $OW $OH, was $before)" '[ "$OX $OY $OW $OH" = "$before" ]'
  check "showing the picture stepped to" 'wait_for view_colour_is 205 160 00FF00'
}
on_screen 1920x1080 "$work/full" full_screen
end_scenario

# ---------------------------------------------------------------------------
scenario="a closer look in full screen"
fresh_user closer
# Red left of column 1200, green right of it; fitted to 1920x1080 it is 1920x1040.
make_game "$work/closer" eq1.bmp:2400:1300:FF0000:00FF00
closer_look() {
  keys F11
  if ! wait_for has_window '^Lumivale full screen$'; then
    bad "no full screen"
    return
  fi
  check "fitted, the halves meet in the middle" 'wait_for screen_colour_is 950 540 FF0000 && screen_colour_is 970 540 00FF00'
  xdotool mousemove 1200 540
  xdotool key 1
  # Column 1500 was under the pointer and stays there: column 1200 is at 900.
  check "1 shows its own size about the pointer" 'wait_for screen_colour_is 890 540 FF0000 && screen_colour_is 910 540 00FF00'
  xdotool mousedown 1 mousemove 1350 540 mousemove 1500 540 mouseup 1
  check "a drag of 300 pixels to the right pans it with the pointer" 'wait_for screen_colour_is 1190 540 FF0000 && screen_colour_is 1210 540 00FF00'
  xdotool key ctrl+Right ctrl+Right
  check "Ctrl+Right twice pans it back by a quarter of the screen" 'wait_for screen_colour_is 710 540 FF0000 && screen_colour_is 730 540 00FF00'
  xdotool key 0
  check "0 fits it again" 'wait_for screen_colour_is 0 30 FF0000 && screen_colour_is 1919 30 00FF00'
  xdotool key Escape
  check "Escape comes back" 'wait_for no_window "^Lumivale full screen$"'
}
on_screen 1920x1080 "$work/closer" closer_look
end_scenario

# ---------------------------------------------------------------------------
scenario="a screenshot written while the program runs"
fresh_user live
make_game "$work/live" eq1.bmp:320:200:FF0000 eq2.bmp:320:200:00FF00
follow_new_screenshot() {
  keys alt+l
  check "the last picture is shown" 'wait_for view_colour_is 205 160 00FF00'
  "$MAKEBMP" "$work/live/Screenshots/eq3.bmp" 320 200 0000FF
  # The list takes the new file in its place while the shown one stays shown;
  # Alt+N (which does nothing on the last entry) then reaches it.
  next_is_new() { keys alt+n; view_colour_is 205 160 0000FF; }
  check "the new screenshot follows in the list" 'wait_for next_is_new'
  keys alt+b
  check "and the one shown before is where it was" 'wait_for view_colour_is 205 160 00FF00'
}
in_window "$work/live" follow_new_screenshot
end_scenario

# ---------------------------------------------------------------------------
scenario="following new screenshots, and choosing the game folder again"
fresh_user follow
make_game "$work/follow" eq1.bmp:320:200:FF0000
make_game "$work/other game" eq7.bmp:320:200:FFFF00
mkdir -p "$XDG_CONFIG_HOME/Tessivar/Vantrel"
printf '%s\n' 'WINE REGISTRY Version 2' '' '[Software\\Tessivar\\Skarvel\\Vantrel\\Settings]' '"FollowNew"="1"' \
  > "$XDG_CONFIG_HOME/Tessivar/Vantrel/user.reg"
follow_and_choose() {
  check "the first picture is shown" 'wait_for view_colour_is 205 160 FF0000'
  "$MAKEBMP" "$work/follow/Screenshots/eq2.bmp" 320 200 0000FF
  check "a screenshot that arrives is shown at once" 'wait_for view_colour_is 205 160 0000FF'
  keys ctrl+o
  if ! wait_for has_window '^Browse for Folder$'; then
    bad "Ctrl+O opens no folder picker"
    return
  fi
  # A path typed in the tree goes to the path field; Enter goes there, Enter again is OK.
  xdotool windowactivate --sync "$(window_named '^Browse for Folder$')" type --delay 0 "$work/other game"
  xdotool key Return Return
  check "the picker closes" 'wait_for no_window "^Browse for Folder$"'
  check "and the other game's screenshots are shown" 'wait_for view_colour_is 205 160 FFFF00'
  check "the folder is stored as a pick" 'grep -qF "\"EverQuestPath\"=\"$work/other game\"" "$XDG_CONFIG_HOME/Tessivar/Vantrel/system.reg"'
}
in_window "$work/follow" follow_and_choose
end_scenario

# ---------------------------------------------------------------------------
scenario="drag a screenshot out"
fresh_user drag
make_game "$work/drag" eq1.bmp:320:200:FF0000 eq2.bmp:320:200:00FF00
"$DROPTARGET" >"$work/dropped" 2>"$work/entered" &
pids+=("$!")
# Started from the folder above the game's with a relative -p: whoever takes
# the drop runs elsewhere, so the URI it gets must be absolute.
cd "$work" && start -p drag && cd - >/dev/null
if main_window && wait_for has_window '^Drop target$'; then
  geometry "$wid"
  # The pointer's moves are not waited for by the window: a drag begun while
  # its first activation still runs would be read as a burst, after the fact.
  check "first picture shown" 'wait_for view_colour_is 10 10 FF0000'
  # The second entry of the list (8,44 in the window, 16 pixels a row), dragged onto the target.
  xdotool mousemove --sync $((X + 40)) $((Y + 44 + 16 + 8)) mousedown 1
  for step in 1 2 3 4 5 6 7 8; do xdotool mousemove --sync $((X + 40 + step * 100)) $((Y + 60 + step * 40)); done
  xdotool mousemove --sync 1050 400
  check "the drag reaches the target" 'wait_for grep -qx entered "$work/entered"'
  # A target that moved the file would take it out of the game's folder.
  check "the drag offers a copy and nothing else ($(grep offers "$work/entered"))" 'grep -qx "offers copy" "$work/entered"'
  xdotool mousemove --sync 1052 402
  xdotool mousemove --sync 1054 404 mouseup 1
  check "the target gets the file's URI" 'wait_for grep -qx "file://$work/drag/Screenshots/eq2.bmp" "$work/dropped"'
  stop
else
  bad "no main window or no drop target"
fi
end_scenario

# ---------------------------------------------------------------------------
scenario="a stored place on a monitor that is gone"
fresh_user gone
make_game "$work/gone" eq1.bmp:320:200:336699
mkdir -p "$XDG_CONFIG_HOME/Tessivar/Vantrel"
printf 'WINE REGISTRY Version 2\n\n[Software\\\\Tessivar\\\\Skarvel\\\\Vantrel] 1\n"Left"="2200"\n"Top"="100"\n"Width"="700"\n"Height"="520"\n"Maximised"="0"\n' \
  > "$XDG_CONFIG_HOME/Tessivar/Vantrel/user.reg"
opens_centred() {
  outer "$wid"
  check "opens centred at its stored size (got $OX,$OY ${OW}x${OH})" '[ "$OX,$OY ${OW}x${OH}" = "290,252 700x520" ]'
}
in_window "$work/gone" opens_centred
end_scenario

# ---------------------------------------------------------------------------
scenario="no window manager"
fresh_user nowm
make_game "$work/nowm" eq1.bmp:2400:1300:336699 eq2.bmp:320:200:00FF00
nowm_keys() { xdotool key --window "$wid" "$@"; }
# With nothing to maximise it, the window does it itself: it fills the
# screen, and is stored as maximised, with the normal place kept.
view_fills_the_screen() {
  # View is there once the picture is: on a loaded machine the window can map first.
  wait_for view_colour_is 205 160 336699 || bad "the first picture is not shown"
  nowm_keys alt+v
  check "View on a picture larger than the screen fills it" 'wait_for placed_as "0 0 1280 1024"'
  nowm_keys alt+x
  check "closes" 'wait_for gone "$app"'
  check "stored as maximised" 'value_is user.reg Maximised 1'
  check "with no normal size made up" '[ -z "$(value_of user.reg Width)$(value_of user.reg Height)" ]'
}
under none 1280x1024 "$work/nowm" view_fills_the_screen
store_placement 50 60 800 600 1
opens_filling_the_screen() {
  check "a stored maximised window opens filling the screen" 'wait_for placed_as "0 0 1280 1024"'
  nowm_keys alt+x
  check "closes" 'wait_for gone "$app"'
  check "still stored as maximised" 'value_is user.reg Maximised 1'
  check "its normal place kept" '[ "$(value_of user.reg Left),$(value_of user.reg Top) $(value_of user.reg Width)x$(value_of user.reg Height)" = "50,60 800x600" ]'
}
under none 1280x1024 "$work/nowm" opens_filling_the_screen
end_scenario

# ---------------------------------------------------------------------------
scenario="a window manager that was killed"
fresh_user deadwm
store_placement 50 60 800 600 1
root_marked() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
if other_screen 1280x1024 openbox; then
  # A server left without clients resets and forgets its root's properties:
  # one stays connected, so the dead manager's mark stays as on a desktop.
  stdbuf -oL xev -root -event property >"$work/deadwm-events" 2>/dev/null &
  pids+=("$!")
  wait_for eval 'xprop -root -f _LUMIVALE_READY 8s -set _LUMIVALE_READY 1; grep -q _LUMIVALE_READY "$work/deadwm-events"' ||
    bad "no client stays connected"
  kill -9 "$manager_pid"
  wait "$manager_pid" 2>/dev/null
  # Its check window went with it; the mark on the root stays.
  check "the dead manager's mark stays on the root" 'wait_for eval "! wm_ready" && root_marked'
  start -p "$work/nowm"
  if main_window; then
    check "a stored maximised window opens filling the screen, as with no manager" 'wait_for placed_as "0 0 1280 1024"'
    nowm_keys alt+x
    check "closes" 'wait_for gone "$app"'
    check "stored maximised, its normal place kept" '[ "$(value_of user.reg Left),$(value_of user.reg Top) $(value_of user.reg Width)x$(value_of user.reg Height) $(value_of user.reg Maximised)" = "50,60 800x600 1" ]'
  else
    bad "no main window"
  fi
else
  bad "no second screen"
fi
leave_screen
end_scenario

# ---------------------------------------------------------------------------
# Requests from outside that the manager passes on (icewm) or that nothing
# checks (no manager) are brought back inside the limits, and stored so.
make_game "$work/limits" eq1.bmp:320:200:FF0000
width_is() { outer "$wid"; [ "$OW" -eq "$1" ]; }
limits_hold() {  # RESIZE (a command taking the window, then W H)
  local resize="$1"
  $resize "$wid" 300 200
  check "300x200 asked: held at 640x480 outer" 'wait_for outer_is 640 480'
  $resize "$wid" 1900 1000
  check "1900x1000 asked: held at 1600 wide" 'wait_for width_is 1600'
  outer "$wid"
  local held="${OW}x${OH}"
  check "held at most 1200 high ($held)" '[ "$OH" -le 1200 ]'
  xdotool key --window "$wid" alt+x
  check "closes" 'wait_for gone "$app"'
  check "stored as held ($held)" '[ "$(value_of user.reg Width)x$(value_of user.reg Height)" = "$held" ]'
}
icewm_resize() { wmctrl -ir "$1" -e "0,-1,-1,$2,$3"; }
limits_under_icewm() { limits_hold icewm_resize; }
limits_without_manager() { limits_hold "xdotool windowsize"; }
scenario="size limits against requests under icewm"
fresh_user limits-icewm
store_placement 50 60 800 600 0
under icewm 1920x1200 "$work/limits" limits_under_icewm
end_scenario
scenario="size limits against requests with no window manager"
fresh_user limits-nowm
store_placement 50 60 800 600 0
under none 1920x1200 "$work/limits" limits_without_manager
end_scenario

# ---------------------------------------------------------------------------
make_game "$work/restore" eq1.bmp:320:200:FF0000
restores_to_stored() {
  check "opens maximised" 'wait_for is_maximised'
  wmctrl -ir "$wid" -b remove,maximized_vert,maximized_horz
  wait_for placed_as "50 60 800 600"
  outer "$wid"
  check "restored to the stored outer place and size (got $OX $OY $OW $OH)" '[ "$OX $OY $OW $OH" = "50 60 800 600" ]'
}
for manager in openbox icewm; do
  scenario="restore after a maximised start under $manager"
  fresh_user "restore-$manager"
  store_placement 50 60 800 600 1
  under "$manager" 1280x1024 "$work/restore" restores_to_stored
  end_scenario
done

# ---------------------------------------------------------------------------
# The window's life as players meet it, under each window manager they run
# and on a small and a wide screen: one scenario, the manager and the screen
# its only arguments. Each run's cost is printed, so what a manager adds to
# the suite shows.
make_game "$work/life" eq1.bmp:1024:768:FF0000:0000FF eq2.bmp:1280:720:00FF00:FFFF00 eq3.bmp:2400:1300:336699
life_manager="" life_w=0 life_h=0
life_keys() {
  if [ -n "$life_manager" ]; then keys "$@"; else nowm_keys "$@"; fi
}
life_start() {
  start -p "$work/life"
  main_window || { bad "no main window"; return 1; }
  # The window is still being made until its first picture shows.
  wait_for view_colour_is 60 100 FF0000 || bad "the first picture is not shown"
}
life_close() {
  life_keys alt+x
  wait_for gone "$app" || bad "does not close"
}
stored_as() {  # "LEFT TOP WIDTH HEIGHT" MAXIMISED
  [ "$(value_of user.reg Left) $(value_of user.reg Top) $(value_of user.reg Width) $(value_of user.reg Height)" = "$1" ] &&
    value_is user.reg Maximised "$2"
}
stored_text() { echo "$(value_of user.reg Left) $(value_of user.reg Top) $(value_of user.reg Width) $(value_of user.reg Height) max $(value_of user.reg Maximised)"; }
fills_screen() { placed_as "0 0 $life_w $life_h"; }
# Maximised as the window system holds it; with no manager the window fills the screen itself.
life_maximised() {
  if [ -z "$life_manager" ]; then wait_for fills_screen; else wait_for is_maximised; fi
}
unmaximise() { wmctrl -ir "$wid" -b remove,maximized_vert,maximized_horz; }
# xfwm4 offers no maximise to a window whose largest size is narrower than
# the screen; the program's own (View) lifts the limit first and is granted.
user_maximises() { [ -n "$life_manager" ] && { [ "$life_manager" != xfwm4 ] || [ "$life_w" -le 1600 ]; }; }
# View of picture KEY (NAME W H RIGHT-COLOUR): the window grows by what the
# view lacks where it stands, and the picture's bottom-right pixel shows.
view_shows_whole() {  # KEY COLOUR W H RIGHT
  local pw="$3" ph="$4" right="$5" at
  life_keys "$1"
  wait_for view_colour_is 60 100 "$2" || bad "$1: picture not shown"
  outer "$wid"
  at="$OX $OY"
  life_keys alt+v
  # The list column and the command column are 232 wide with the bevel; the
  # rows above and below the view and the bevel 153 high.
  check "View of ${pw}x$ph: client $((pw + 232))x$((ph + 153)) (got $(geometry "$wid"; echo "${W}x$H"))" \
    'wait_for size_is "$wid" $((pw + 232)) $((ph + 153))'
  check "View of ${pw}x$ph stays at $at (got $(outer "$wid"; echo "$OX $OY"))" 'outer "$wid"; [ "$OX $OY" = "$at" ]'
  # The view starts at 140,45 and the image 1 below its top.
  check "View of ${pw}x$ph shows its last row" 'wait_for colour_is $((140 + pw - 1)) $((45 + ph)) "$right"'
}
# A picture larger than the screen: View maximises, the limits let go; a
# restore brings back the window as it was.
life_maximise_by_view() {
  outer "$wid"
  local before="$OX $OY $OW $OH"
  life_keys alt+l
  wait_for view_colour_is 205 160 336699 || bad "the last picture is not shown"
  life_keys alt+v
  check "View of a picture larger than the screen maximises" 'life_maximised'
  [ -n "$life_manager" ] || return
  unmaximise
  check "restored from View's maximise exactly to $before (got $(outer "$wid"; echo "$OX $OY $OW $OH"))" 'wait_for placed_as "$before"'
}
at_map() {  # the program's window, looked for without pause until it shows
  local deadline=$((SECONDS + 20)) w
  while [ $SECONDS -lt $deadline ]; do
    w="$(xdotool search --onlyvisible --name "^Lumivale" 2>/dev/null | head -n 1)"
    [ -n "$w" ] && { echo "$w"; return 0; }
  done
  return 1
}
window_life() {  # MANAGER|none SIZE
  local began=$SECONDS centred
  life_manager="$1"
  [ "$1" = none ] && life_manager=""
  life_w="${2%x*}" life_h="${2#*x}"
  scenario="the window's life under $1 on $2"
  fresh_user "life-$1-$2"
  other_screen "$2" $life_manager || { bad "no screen"; leave_screen; return; }
  centred="$(((life_w - 640) / 2)) $(((life_h - 480) / 2)) 640 480"
  if life_start; then
    check "first start: centred, 640x480 outer (got $(outer "$wid"; echo "$OX $OY $OW $OH"))" 'wait_for placed_as "$centred"'
    life_close
    check "what a close stores is the outer place and size (got $(stored_text))" 'stored_as "$centred" 0'
  fi
  # The stored place back, and again: a frame counted one way and stored another would creep.
  for round in 1 2; do
    life_start || break
    check "start $round: at its stored place (got $(outer "$wid"; echo "$OX $OY $OW $OH"))" 'wait_for placed_as "$centred"'
    life_close
    check "start $round: stored as it opened (got $(stored_text))" 'stored_as "$centred" 0'
  done
  # Near the top-left corner, so that View's growth stays on the small
  # screen too: icewm and mutter would move a window pushed past its edge.
  store_placement 10 20 800 600 0
  if life_start; then
    check "a stored 800x600 at 10,20 opens so (got $(outer "$wid"; echo "$OX $OY $OW $OH"))" 'wait_for placed_as "10 20 800 600"'
    if user_maximises; then
      wmctrl -ir "$wid" -b add,maximized_vert,maximized_horz
      check "maximised by the manager" 'wait_for is_maximised'
      unmaximise
      check "restored exactly (got $(outer "$wid"; echo "$OX $OY $OW $OH"))" 'wait_for placed_as "10 20 800 600"'
    fi
    # Restored from View's maximise, a window as large as View's would be
    # made smaller by mutter (beyond 80% of the screen): it comes first here.
    [ -n "$life_manager" ] && life_maximise_by_view
    view_shows_whole alt+f FF0000 1024 768 0000FF
    outer "$wid"
    local viewed="$OX $OY $OW $OH"
    # With no manager nothing but View restores a window, and View is not
    # offered while it is maximised: this comes last.
    [ -z "$life_manager" ] && life_maximise_by_view
    life_close
    if [ -n "$life_manager" ]; then
      check "View's size is stored ($viewed, got $(stored_text))" 'stored_as "$viewed" 0'
    else
      # Nothing restored it: stored maximised over the place it started at.
      check "stored maximised (got $(stored_text))" 'stored_as "10 20 800 600" 1'
    fi
  fi
  # Wider than the small screen holds with the window around it; View needs
  # a window smaller than the picture both ways, so from the stored size.
  store_placement 10 20 800 600 0
  if [ "$life_w" -ge 1600 ] && life_start; then
    view_shows_whole alt+n 00FF00 1280 720 FFFF00
    life_close
  fi
  store_placement 50 60 800 600 1
  if life_start; then
    check "stored maximised, it opens maximised" 'life_maximised'
    if [ -n "$life_manager" ]; then
      unmaximise
      check "restored to the stored place and size (got $(outer "$wid"; echo "$OX $OY $OW $OH"))" 'wait_for placed_as "50 60 800 600"'
      life_close
      check "stored restored (got $(stored_text))" 'stored_as "50 60 800 600" 0'
    else
      life_close
      check "stored maximised, the normal place kept (got $(stored_text))" 'stored_as "50 60 800 600" 1'
    fi
  fi
  # A close asked for as the window maps, before the program has done its
  # first work, is not lost. It is the manager's (WM_DELETE_WINDOW): with no
  # manager there is no one to ask, and no key reaches a window not yet focused.
  if [ -n "$life_manager" ]; then
    local lost=0 w round
    for round in $(seq 1 8); do
      # Every other one stored maximised: the window then maximises itself
      # once mapped, which must not show again a window closed meanwhile.
      store_placement 50 60 800 600 $((round % 2))
      start -p "$work/life"
      # Asked without a pause between, so the close comes as near the mapping as can be.
      w="$(at_map)" || { bad "no window to close"; break; }
      wmctrl -ic "$w"
      wait_for gone "$app" || { lost=$((lost + 1)); kill -9 "$app"; wait "$app" 2>/dev/null; }
    done
    check "a close asked at the window's mapping is never lost ($lost of 8 were)" '[ "$lost" -eq 0 ]'
  fi
  leave_screen
  end_scenario
  echo "the window's life under $1 on $2: $((SECONDS - began)) s"
}
# It takes "none" too, but keys sent to a window with no manager are at times
# not taken (the window's id found gone, BadWindow): until that is mended the
# scenarios "no window manager" and the limits' cover it.
for life_screen in 1280x1024 1920x1080; do
  for life_wm in openbox icewm fluxbox xfwm4 mutter; do
    window_life "$life_wm" "$life_screen"
  done
done

# ---------------------------------------------------------------------------
scenario="Qt's switches are not the program's"
fresh_user switches
mkdir -p "$XDG_CONFIG_HOME/Tessivar/Vantrel"
printf '%s\n' 'WINE REGISTRY Version 2' '' '[Software\\Tessivar\\Skarvel]' "\"EverQuestPath\"=\"$work/pan\"" \
  > "$XDG_CONFIG_HOME/Tessivar/Vantrel/system.reg"
shots=()
for args in "" "-reverse" "-style Windows -reverse"; do
  # shellcheck disable=SC2086
  start $args
  if main_window; then
    wait_for view_colour_is 100 160 FF0000 && wait_for view_colour_is 300 160 0000FF || bad "'$args': the stored game's picture is not where it belongs"
    geometry "$wid"
    shots+=("$(import -window root -crop "${W}x$((H - 30))+$X+$Y" -depth 8 rgb:- 2>/dev/null | md5sum)")
    stop
  else
    bad "no main window with '$args'"
  fi
done
check "the same window whatever Qt's switches say" '[ "${shots[0]} ${shots[0]}" = "${shots[1]} ${shots[2]}" ]'
end_scenario

# ---------------------------------------------------------------------------
scenario="Edit starts the desktop's bitmap editor"
fresh_user edit
desktop="$work/edit/desktop"
mkdir -p "$desktop/data/applications" "$desktop/system"
export XDG_DATA_HOME="$desktop/data" XDG_DATA_DIRS="$desktop/system"
fake_app() {  # ID CATEGORIES: an application for BMP files that records how it was started
  printf '#!/bin/sh\n{ printf "%%s\\n" "$(pwd)" "$#" "$@"; } > "%s/%s.ran"\n' "$desktop" "$1" > "$desktop/$1.sh"
  chmod +x "$desktop/$1.sh"
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s %%f\nMimeType=image/bmp;\nCategories=%s\n' \
    "$1" "$desktop/$1.sh" "$2" > "$desktop/data/applications/$1.desktop"
}
fake_app viewer 'Graphics;Viewer;'
fake_app net.tessivar.Lumivale 'Graphics;Viewer;'
fake_app paint 'Graphics;RasterGraphics;'
printf '[MIME Cache]\nimage/bmp=viewer.desktop;net.tessivar.Lumivale.desktop;paint.desktop;\n' > "$desktop/data/applications/mimeinfo.cache"
printf '[Default Applications]\nimage/bmp=viewer.desktop;\n' > "$XDG_CONFIG_HOME/mimeapps.list"
make_game "$work/edit/game" eq1.bmp:320:200:FF0000 eq2.bmp:320:200:00FF00
( cd "$work/edit" && exec "$VANTREL" -p game >/dev/null 2>&1 ) &
app=$!
pids+=("$app")
if main_window; then
  keys alt+e
  if wait_for test -s "$desktop/paint.ran"; then
    ok
    mapfile -t ran < "$desktop/paint.ran"
    check "in the picture folder (${ran[0]})" '[ "${ran[0]}" = "$work/edit/game/Screenshots" ]'
    check "one argument, the absolute path (${ran[2]:-})" '[ "${ran[1]}|${ran[2]:-}" = "1|$work/edit/game/Screenshots/eq1.bmp" ]'
  else
    bad "the editor never started"
  fi
  # Now only viewers know BMP files: Edit must start none of them.
  rm "$desktop/data/applications/paint.desktop" "$desktop/paint.ran"
  printf '[MIME Cache]\nimage/bmp=viewer.desktop;net.tessivar.Lumivale.desktop;\n' > "$desktop/data/applications/mimeinfo.cache"
  stop
  ( cd "$work/edit" && exec "$VANTREL" -p game >/dev/null 2>&1 ) &
  app=$!
  pids+=("$app")
  if main_window; then
    keys alt+e alt+n
    # Alt+N is handled after Edit returned: once its picture shows, Edit has done what it does.
    check "the program goes on" 'wait_for view_colour_is 100 100 00FF00'
    check "no viewer started" 'test ! -e "$desktop/viewer.ran"'
    check "no second copy started" 'test ! -e "$desktop/net.tessivar.Lumivale.ran"'
    check "nothing else either" 'test ! -e "$desktop/paint.ran"'
    stop
  else
    bad "no main window the second time"
  fi
else
  bad "no main window"
fi
end_scenario

# ---------------------------------------------------------------------------
scenario="screen reader"
fresh_user a11y
make_game "$work/a11y" eq1.bmp:320:200:FF0000 eq2.bmp:320:200:00FF00
mkdir -p "$XDG_CONFIG_HOME/Tessivar/Vantrel"
printf '%s\n' 'WINE REGISTRY Version 2' '' '[Software\\Tessivar\\Skarvel]' "\"EverQuestPath\"=\"$work/a11y\"" \
  > "$XDG_CONFIG_HOME/Tessivar/Vantrel/system.reg"
here="$(cd "$(dirname "$0")" && pwd)"
# A session bus of its own, with the accessibility bus started before the
# program, so the program finds it; -t without a test folder sets a warning.
dbus-run-session -- bash -c '
  /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" 2>/dev/null
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" -t >/dev/null 2>&1 &
  app=$!
  /usr/bin/python3 "$1" " WARNING: EverQuest Test directory not found!"
  code=$?
  kill "$app"; wait "$app"
  exit $code' "$VANTREL" "$here/atspi_check.py" > "$work/atspi.out" 2>&1
code=$?
cat "$work/atspi.out" | grep -v "dbus-daemon\|SpiRegistry\|fd limit"
check "the window reads as it should to a screen reader ($(tail -n 1 "$work/atspi.out"))" '[ "$code" -eq 0 ]'
end_scenario

# A listener of its own session on the bus: SCRIPT WHAT [ARGS...] after VANTREL.
listener() {
  local script="$1" what="$2" out="$work/${1%.py}.out"
  shift 2
  timeout 120 dbus-run-session -- /usr/bin/python3 "$here/$script" "$VANTREL" "$@" > "$out" 2>&1
  local code=$?
  grep "^FAIL" "$out"
  check "$what ($(tail -n 1 "$out"))" "[ $code -eq 0 ]"
}

# ---------------------------------------------------------------------------
scenario="status messages reach a screen reader"
fresh_user listener
listener atspi_events.py "each message is heard"
end_scenario

# ---------------------------------------------------------------------------
scenario="the focus as a screen reader hears it"
fresh_user focus
listener atspi_focus.py "one move into the picker"
end_scenario

# ---------------------------------------------------------------------------
scenario="the selection as a screen reader hears it"
fresh_user selection
make_game "$work/selection" eq1.bmp:320:200:FF0000 eq2.bmp:320:200:00FF00
listener atspi_selection.py "each change is heard as it is" "$work/selection"
end_scenario

# ---------------------------------------------------------------------------
scenario="the focus a screen reader hears is the keyboard's"
fresh_user realfocus
make_game "$work/realfocus" eq2.bmp:320:200:FF0000 eq3.bmp:320:200:00FF00
listener atspi_real_focus.py "no entry heard focused while Next has the focus" "$work/realfocus" "$MAKEBMP"
end_scenario

# ---------------------------------------------------------------------------
scenario="a slideshow steps on screen"
fresh_user slides
make_game "$work/slides" eq1.bmp:800:600:FF0000 eq2.bmp:800:600:00FF00 eq3.bmp:800:600:0000FF
# Two seconds a picture, so the steps come soon and + comes before the end;
# waited for, never timed.
mkdir -p "$XDG_CONFIG_HOME/Tessivar/Vantrel"
printf '%s\n' 'WINE REGISTRY Version 2' '' '[Software\\Tessivar\\Skarvel\\Vantrel\\Settings]' '"SlideSeconds"="2"' \
  > "$XDG_CONFIG_HOME/Tessivar/Vantrel/user.reg"
slideshow() {
  keys F5
  if ! wait_for has_window '^Lumivale full screen$'; then
    bad "no full screen"
    return
  fi
  check "F5 shows the first picture in full screen" 'wait_for screen_colour_is 640 512 FF0000'
  check "then steps to the next by itself" 'wait_for screen_colour_is 640 512 00FF00'
  xdotool key plus
  check "+ waits a second longer, and it is remembered" 'wait_for value_is user.reg SlideSeconds 3'
  check "and so to the last" 'wait_for screen_colour_is 640 512 0000FF'
  check "where it stays in full screen" 'has_window "^Lumivale full screen$"'
  xdotool key Escape
  check "Escape comes back" 'wait_for no_window "^Lumivale full screen$"'
  check "to the window, at the picture reached" 'wait_for view_colour_is 205 160 0000FF'
}
in_window "$work/slides" slideshow
end_scenario

# ---------------------------------------------------------------------------
scenario="Show in File Manager asks the file manager on the session bus"
fresh_user filemanager
make_game "$work/fm"
"$MAKEBMP" "$work/fm/Screenshots/$(printf 'eq 000001\351.bmp')" 320 200 FF0000
# A bus of its own, where a stand-in file manager records what it is asked.
# The menu's letter is pressed until the stand-in has been asked: the first
# press may come before the menu shows.
timeout 120 dbus-run-session -- bash -c '
  /usr/bin/python3 "$1" "$3/shown" "$3/owned" &
  fm=$!
  until [ -s "$3/owned" ]; do kill -0 "$fm" || exit 1; sleep 0.05; done
  "$0" -p "$2" >/dev/null 2>&1 &
  app=$!
  until xdotool search --onlyvisible --name "^Lumivale 1\.3$" >/dev/null 2>&1; do sleep 0.05; done
  wid=$(xdotool search --onlyvisible --name "^Lumivale 1\.3$" | head -n 1)
  xdotool windowactivate --sync "$wid" key --clearmodifiers Menu
  until [ -s "$3/shown" ]; do xdotool key i; sleep 0.2; done
  kill "$app" "$fm"; wait "$app"' "$VANTREL" "$here/file_manager.py" "$work/fm" "$work/fm" > "$work/fm.out" 2>&1
folder_uri="file://$(/usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$work/fm/Screenshots/")"
asked="$(cat "$work/fm/shown" 2>/dev/null)"
check "ShowItems was called once ($asked)" '[ "$(grep -c "^ShowItems" "$work/fm/shown")" -eq 1 ]'
check "with the file's URI made from its bytes" '[ "$(sed -n 2p "$work/fm/shown")" = "'"'"'${folder_uri}eq%20000001%E9.bmp'"'"'" ]'
check "and an empty startup id" '[ "$(sed -n 3p "$work/fm/shown")" = "startup '"''"'" ]'
end_scenario

# ---------------------------------------------------------------------------
scenario="names as the file system has them"
fresh_user names
make_game "$work/names" eq000001.bmp:320:200:FF0000
pics="$work/names/Screenshots"
cp "$pics/eq000001.bmp" "$pics/eq<i>000001.bmp?<br><br><br><!--raid.bmp"
cp "$pics/eq000001.bmp" "$pics/$(printf 'eq\351latin1.bmp')"
timeout 120 dbus-run-session -- bash -c '
  /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" 2>/dev/null
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" -p "$1" >/dev/null 2>&1 &
  app=$!
  # The list: eq000001.bmp, the markup name, the Latin-1 name (sorted by their bytes);
  # Last and Delete twice takes the Latin-1 name, then the markup one.
  for step in 2 3; do
    until xdotool search --onlyvisible --name "^Lumivale 1\.3$" >/dev/null 2>&1; do sleep 0.05; done
    wid=$(xdotool search --onlyvisible --name "^Lumivale 1\.3$" | head -n 1)
    xdotool windowactivate --sync "$wid" key --clearmodifiers alt+l alt+d
    echo "box $step:"
    /usr/bin/python3 "$2" Confirm
    xdotool key Return
    until [ "$(ls "$1/Screenshots" | wc -l)" -lt $((4 - step + 1)) ]; do sleep 0.05; done
  done
  kill "$app"; wait "$app"' "$VANTREL" "$work/names" "$(cd "$(dirname "$0")" && pwd)/atspi_read.py" > "$work/names.out" 2>&1
said="$(grep -v "dbus-daemon\|SpiRegistry\|fd limit" "$work/names.out")"
check "the last box names the Latin-1 file as shown ($said)" 'grep -qF "$(printf "Delete eq\357\277\275latin1.bmp?")" <<<"$said"'
check "the box before names the markup file as it is" 'grep -qF "Delete eq<i>000001.bmp?<br><br><br><!--raid.bmp?" <<<"$said"'
check "what was asked about is what went; the other file stays" '[ "$(ls "$pics")" = "eq000001.bmp" ]'
end_scenario

# ---------------------------------------------------------------------------
scenario="copies and moves by the same names"
fresh_user transfers
make_game "$work/transfers" eq000001.bmp:320:200:FF0000
pics="$work/transfers/Screenshots"
markup='eq<i>000001.bmp?<br><br><br><!--raid.bmp'
latin1="$(printf 'eq\351latin1.bmp')"
mkdir "$pics/copied" "$pics/moved"
cp "$pics/eq000001.bmp" "$pics/$markup"
"$MAKEBMP" "$pics/$latin1" 300 200 00FF00
touch -d '2024-03-01 12:00' "$pics/$markup" "$pics/$latin1"
chmod 640 "$pics/$markup" "$pics/$latin1"
cp -p "$pics/$markup" "$pics/$latin1" "$work/"
timeout 180 dbus-run-session -- bash -c '
  /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" 2>/dev/null
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" -p "$1" >/dev/null 2>&1 &
  app=$!
  act() {
    until xdotool search --onlyvisible --name "^Lumivale 1\.3$" >/dev/null 2>&1; do sleep 0.05; done
    wid=$(xdotool search --onlyvisible --name "^Lumivale 1\.3$" | head -n 1)
    xdotool windowactivate --sync "$wid" key --clearmodifiers "$@"
  }
  # Last is the Latin-1 name: copied, then moved (the dialog opens where the
  # copy went); the markup name, selected after the move, the same way.
  for name in "$3" "$4"; do
    if [ "$name" = "$3" ]; then act alt+l alt+c; else act alt+c; fi
    echo "box: $(/usr/bin/python3 "$2" "Copy to" $([ "$name" = "$4" ] && echo ..) copied)"
    until [ -e "$1/Screenshots/copied/$name" ]; do sleep 0.05; done
    act alt+m
    echo "box: $(/usr/bin/python3 "$2" "Move to" .. moved)"
    until [ ! -e "$1/Screenshots/$name" ]; do sleep 0.05; done
  done
  kill "$app"; wait "$app"' "$VANTREL" "$work/transfers" "$(cd "$(dirname "$0")" && pwd)/atspi_save.py" "$latin1" "$markup" > "$work/transfers.out" 2>&1
said="$(grep "^box: " "$work/transfers.out")"
check "the copy and move boxes propose the Latin-1 name as shown ($said)" '[ "$(grep -cF "$(printf "box: eq\357\277\275latin1.bmp")" <<<"$said")" -eq 2 ]'
check "and the markup name as it is" '[ "$(grep -cxF "box: $markup" <<<"$said")" -eq 2 ]'
for name in "$latin1" "$markup"; do
  for folder in copied moved; do
    check "$folder holds the very file by its own bytes" 'cmp -s "$work/$name" "$pics/$folder/$name"'
    check "with its date and mode kept" '[ "$(stat -c "%Y %a" "$pics/$folder/$name")" = "$(stat -c "%Y %a" "$work/$name")" ]'
  done
done
check "only the moved files left the game folder" '[ "$(ls "$pics" | tr "\n" " ")" = "copied eq000001.bmp moved " ]'
end_scenario

# ---------------------------------------------------------------------------
scenario="copies in the format their names ask for"
fresh_user formats
make_game "$work/formats" eq000001.bmp:3840:2160:FF0000:0000FF
pics="$work/formats/Screenshots"
mkdir "$pics/shared"
timeout 180 dbus-run-session -- bash -c '
  /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" 2>/dev/null
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" -p "$1" >/dev/null 2>&1 &
  app=$!
  until xdotool search --onlyvisible --name "^Lumivale 1\.3$" >/dev/null 2>&1; do sleep 0.05; done
  wid=$(xdotool search --onlyvisible --name "^Lumivale 1\.3$" | head -n 1)
  # The first dialog is led into the folder; the next ones open there.
  into=shared
  for name in share.png share.jpg share.bmp; do
    xdotool windowactivate --sync "$wid" key --clearmodifiers alt+c
    /usr/bin/python3 "$2" "Copy to" --name "$name" $into >/dev/null
    into=
    until [ -e "$1/Screenshots/shared/$name" ]; do sleep 0.05; done
  done
  kill "$app"; wait "$app"' "$VANTREL" "$work/formats" "$(cd "$(dirname "$0")" && pwd)/atspi_save.py" > "$work/formats.out" 2>&1
pixels() { convert "$1" -depth 8 rgb:- 2>/dev/null | md5sum; }
check "share.png is a PNG" '[ "$(identify -format %m "$pics/shared/share.png" 2>/dev/null)" = PNG ]'
check "of the screenshot's very pixels" '[ "$(pixels "$pics/shared/share.png")" = "$(pixels "$pics/eq000001.bmp")" ]'
check "with the screenshot's date" '[ "$(stat -c %Y "$pics/shared/share.png")" = "$(stat -c %Y "$pics/eq000001.bmp")" ]'
check "share.jpg is a JPEG of its size" '[ "$(identify -format "%m %wx%h" "$pics/shared/share.jpg" 2>/dev/null)" = "JPEG 3840x2160" ]'
check "share.bmp is the file's own bytes" 'cmp -s "$pics/shared/share.bmp" "$pics/eq000001.bmp"'
check "and nothing else was left beside them" '[ "$(ls -A "$pics/shared" | tr "\n" " ")" = "share.bmp share.jpg share.png " ]'
end_scenario

# ---------------------------------------------------------------------------
scenario="the gallery"
fresh_user gallery
gallery_game="$work/gallery"
make_game "$gallery_game" eq000001.bmp:320:200:FF0000 eq000002.bmp:320:200:00FF00 eq000003.bmp:320:200:0000FF \
  eq000004.bmp:320:200:FFFF00 eq000005.bmp:320:200:00FFFF
for ((i = 6; i <= 300; ++i)); do
  "$MAKEBMP" "$(printf '%s/Screenshots/eq%06d.bmp' "$gallery_game" "$i")" 160 100 808080
done
thumbnails() { find "$XDG_CACHE_HOME/thumbnails/normal" "$XDG_CACHE_HOME/thumbnails/large" -name '*.png' 2>/dev/null | wc -l; }
# The standard's name: the MD5 of the file's URI, in either size's folder.
thumbnail_of() {
  local md5
  md5="$(printf 'file://%s' "$1" | md5sum | cut -d' ' -f1)"
  for size in large normal; do
    [ -f "$XDG_CACHE_HOME/thumbnails/$size/$md5.png" ] && { echo "$XDG_CACHE_HOME/thumbnails/$size/$md5.png"; return; }
  done
}
in_trash() {  # every NAME is in the user's Trash
  local name
  for name in "$@"; do [ -f "$XDG_DATA_HOME/Trash/files/$name" ] || return 1; done
}
clip_is() {  # TARGET TEXT: the clipboard offers TARGET as TEXT (line ends as Unix's)
  [ "$(xclip -selection clipboard -t "$1" -o 2>/dev/null | tr -d '\r')" = "$2" ]
}
holds() { [ "$(cat "$1")" = "$2" ]; }  # FILE TEXT
gallery_steps() {
  keys ctrl+g
  check "Ctrl+G makes all 300 thumbnails in the shared cache (got $(thumbnails))" 'wait_for eval "[ \$(thumbnails) -ge 300 ]"'
  local picture="$gallery_game/Screenshots/eq000002.bmp" thumb
  thumb="$(thumbnail_of "$picture")"
  check "a thumbnail is named after its picture's URI" '[ -n "$thumb" ]'
  check "and says which file it shows and as of when" \
    '[ "$(identify -format "%[Thumb::URI] %[Thumb::MTime] %[Thumb::Size]" "$thumb")" = "file://$picture $(stat -c "%Y %s" "$picture")" ]'
  check "mode 0600" '[ "$(stat -c %a "$thumb")" = 600 ]'
  # The gallery's current thumbnail is the list's selection, the first picture.
  keys Right Return
  check "Enter on the second thumbnail shows its picture in the window" 'wait_for view_colour_is 205 160 00FF00'
  keys ctrl+g shift+Right shift+Right
  # Three selected: Ctrl+C offers their files, as a file manager pastes them.
  local three
  three="$(printf 'file://%s\n' "$gallery_game"/Screenshots/eq00000{2,3,4}.bmp)"
  keys ctrl+c
  check "Ctrl+C of three offers the three files" 'wait_for clip_is text/uri-list "$three"'
  check "and to file managers as three files copied" 'clip_is x-special/gnome-copied-files "$(printf "copy\n%s" "$three")"'
  check "and no picture, which would stand for one" '! xclip -selection clipboard -t TARGETS -o | grep -qx image/png'
  # A drag of one of them carries all three (the third tile: 144 pixels a cell).
  if wait_for has_window '^Drop target$'; then
    geometry "$wid"
    xdotool mousemove --sync $((X + 2 * 144 + 72)) $((Y + 50)) mousedown 1
    for step in 1 2 3 4 5 6 7 8; do xdotool mousemove --sync $((X + 360 + step * 60)) $((Y + 60 + step * 30)); done
    xdotool mousemove --sync 1050 400
    check "the gallery's drag reaches the target" 'wait_for grep -qx entered "$work/gallery-entered"'
    xdotool mousemove --sync 1052 402
    xdotool mousemove --sync 1054 404 mouseup 1
    check "the target gets the three files" 'wait_for holds "$work/gallery-dropped" "$three"'
    xdotool mousemove --sync $((X + 200)) $((Y + 200))
  else
    bad "no drop target"
  fi
  keys Delete
  if wait_for has_window '^Confirm$'; then
    xdotool key Return
    check "three selected go to the Trash after one question" 'wait_for in_trash eq000002.bmp eq000003.bmp eq000004.bmp'
    check "gone from the picture folder" '[ ! -e "$gallery_game/Screenshots/eq000002.bmp" ]'
    check "the one before them stays" '[ -e "$gallery_game/Screenshots/eq000001.bmp" ]'
    check "the one after them stays" '[ -e "$gallery_game/Screenshots/eq000005.bmp" ]'
    check "the Trash holds those three alone" '[ "$(ls "$XDG_DATA_HOME/Trash/files" | wc -l)" -eq 3 ]'
  else
    bad "no question before three go to the Trash"
  fi
  keys Escape
  check "Escape brings the controls back, at the entry after the three" 'wait_for view_colour_is 205 160 00FFFF'
}
"$DROPTARGET" >"$work/gallery-dropped" 2>"$work/gallery-entered" &
pids+=("$!")
in_window "$gallery_game" gallery_steps
end_scenario

# ---------------------------------------------------------------------------
scenario="the gallery as a screen reader reads it"
fresh_user galleryreader
make_game "$work/galleryreader" eq1.bmp:320:200:FF0000 eq2.bmp:320:200:00FF00 eq3.bmp:320:200:0000FF \
  eq4.bmp:320:200:FFFF00 eq5.bmp:320:200:00FFFF
listener atspi_gallery.py "a list named Gallery, its thumbnails by their files, Delete's question by the count" "$work/galleryreader"
end_scenario

# ---------------------------------------------------------------------------
scenario="natively on Wayland"
# weston's headless compositor (reading no weston.ini of the machine's), and
# the program on Qt's Wayland platform, with no X display to fall back on.
# Nothing outside a Wayland client can press its keys or learn its place, so
# AT-SPI drives it and reads it; what it stored shows the rest. The window
# cannot know where it stands there: a close keeps the stored place, and
# stores the size View gave it; a window stored maximised opens maximised,
# and its close keeps the normal place and size.
fresh_user wayland
make_game "$work/wayland" eq1.bmp:1024:768:00FF00
weston --backend=headless-backend.so --no-config --socket=lumivale-e2e --width=1280 --height=1024 --idle-time=0 >"$work/weston.out" 2>&1 &
weston=$!
pids+=("$weston")
on_wayland() {  # STEP [NUMBERS...]: atspi_wayland.py's, its output in $work/wayland.out
  start_w="" start_h="" step_w="" step_h=""
  WAYLAND_DISPLAY=lumivale-e2e QT_QPA_PLATFORM=wayland timeout 120 dbus-run-session -- bash -c '
    unset DISPLAY
    /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" 2>/dev/null
    /usr/bin/python3 "$@"' _ "$here/atspi_wayland.py" "$VANTREL" "$work/wayland" "$@" >"$work/wayland.out" 2>&1
  local code=$?
  grep "^FAIL" "$work/wayland.out"
  # The client sizes AT-SPI read at the start and after the step.
  read -r start_w start_h < <(sed -n 's/^size \([0-9]*\)x\([0-9]*\)$/\1 \2/p' "$work/wayland.out" | sed -n 1p)
  read -r step_w step_h < <(sed -n 's/^size \([0-9]*\)x\([0-9]*\)$/\1 \2/p' "$work/wayland.out" | sed -n 2p)
  return $code
}
placement() { echo "$(value_of user.reg Left),$(value_of user.reg Top) $(value_of user.reg Width)x$(value_of user.reg Height) $(value_of user.reg Maximised)"; }
if wait_ready "$weston" test -S "$XDG_RUNTIME_DIR/lumivale-e2e"; then
  store_placement 200 150 700 520 0
  on_wayland view 1024 768
  code=$?
  check "started, shown, viewed and closed through AT-SPI ($(tail -n 1 "$work/wayland.out"))" '[ "$code" -eq 0 ]'
  # The frame Qt draws is what the stored outer 700x520 held besides the client.
  frame_w=$((700 - ${start_w:-700})) frame_h=$((520 - ${start_h:-520}))
  # What a close stored, once the program was seen to close.
  check "the stored place is kept, and the size View gave stored, frame and all (stored $(placement), inside ${step_w:-?}x${step_h:-?})" \
    '[ "$code" -eq 0 ] && [ -n "$step_h" ] && [ "$(placement)" = "200,150 $((step_w + frame_w))x$((step_h + frame_h)) 0" ]'
  store_placement 200 150 700 520 1
  # weston's panel is above the window: the width alone tells it fills the screen.
  on_wayland wide $((1280 - frame_w))
  code=$?
  check "stored maximised, it opens filling the screen's width ($(tail -n 1 "$work/wayland.out"))" '[ "$code" -eq 0 ]'
  check "and its close keeps the normal place and size (stored $(placement))" '[ "$(placement)" = "200,150 700x520 1" ]'
else
  bad "weston did not start: $(tail -n 3 "$work/weston.out")"
fi
kill "$weston" 2>/dev/null
wait "$weston" 2>/dev/null
end_scenario

# ---------------------------------------------------------------------------
scenario="the context menu as a screen reader reaches it"
fresh_user menureader
make_game "$work/menureader" eq1.bmp:320:200:FF0000 eq2.bmp:320:200:00FF00 eq3.bmp:320:200:0000FF
listener atspi_menu.py "a popup menu the application holds, its items read and pressed, counted in the gallery" "$work/menureader"
end_scenario

# ---------------------------------------------------------------------------
scenario="no display"
( unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$VANTREL" >"$work/nodisplay.out" 2>"$work/nodisplay.err" )
code=$?
check "exits with 1 (got $code)" '[ "$code" -eq 1 ]'
check "one line on standard error" '[ "$(wc -l <"$work/nodisplay.err")" -eq 1 ]'
check "that says what it tried" 'grep -q "^vantrel: cannot connect to a display (.*DISPLAY unset)\$" "$work/nodisplay.err"'
end_scenario

# ---------------------------------------------------------------------------
scenario="game in a Wine prefix"
fresh_user wine
prefix="$HOME/.wine"
mkdir -p "$prefix/dosdevices" "$prefix/drive_c"
ln -s ../drive_c "$prefix/dosdevices/c:"
make_game "$prefix/drive_c/program files/everquest" eq1.bmp:320:200:00FFFF
printf '%s\n' 'WINE REGISTRY Version 2' ';; All keys relative to \\Machine' '' \
  '[Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe] 1700000000' \
  '#time=1d9' '"Path"="C:\\Program Files\\EverQuest"' > "$prefix/system.reg"
start
if main_window; then
  check "the prefix's pictures show" 'wait_for view_colour_is 205 160 00FFFF'
  check "no folder picker" '! has_window "^Browse for Folder$"'
  check "no error box" '! has_window "^Error$"'
  stop
else
  bad "no main window"
fi
end_scenario

# ---------------------------------------------------------------------------
scenario="read-only settings and pictures"
# Run as an ordinary user, so that refused permissions refuse.
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  ro="$work/readonly"
  make_game "$ro/game" eq1.bmp:320:200:FF00FF eq2.bmp:320:200:00FFFF
  mkdir -p "$ro/config/Tessivar/Vantrel" "$ro/runtime"
  chown nobody "$ro/runtime"
  chmod 700 "$ro/runtime"
  chmod -R a+rX,a-w "$ro/game" "$ro/config"
  chmod 755 "$work" "$ro"
  XDG_CONFIG_HOME="$ro/config" XDG_RUNTIME_DIR="$ro/runtime" HOME="$ro" XDG_CACHE_HOME="$ro/cache" XDG_DATA_HOME="$ro/data" \
    XDG_STATE_HOME="$ro/state" "${as_user[@]}" "$VANTREL" -p "$ro/game" >/dev/null 2>&1 &
  app=$!
  pids+=("$app")
  if main_window; then
    check "shows the first picture" 'wait_for view_colour_is 205 160 FF00FF'
    keys alt+d
    if wait_for has_window '^Confirm$'; then
      xdotool key Return
      check "the same picture is shown again" 'wait_for view_colour_is 205 160 FF00FF'
    else
      bad "no confirmation box"
    fi
    check "the picture is still there" 'test -f "$ro/game/Screenshots/eq1.bmp"'
    check "no box about the settings" '! has_window "^(Error|Lumivale)$"'
    stop
    check "the program ended normally" 'gone "$app"'
    check "nothing was written to the settings" '[ -z "$(ls -A "$ro/config/Tessivar/Vantrel")" ]'
  else
    bad "no main window"
  fi
  end_scenario
else
  echo "read-only scenario: running as an ordinary user already"
  bad "this scenario needs root to switch to another user; run the suite as root or in CI"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
