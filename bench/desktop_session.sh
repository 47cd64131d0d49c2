# Sourced by the benchmarks that run viewers as a desktop does: runs the script
# again under Xvfb (one 1920x1080 screen) with a session bus, and there gives
# start_window_manager, which starts openbox (its pid in wm) and waits for it.
if [ -z "${LUMIVALE_BENCH_INNER:-}" ]; then
  export LUMIVALE_BENCH_INNER=1
  # A desktop session has a session bus; without one, the toolkit's first
  # accessibility call starts one (some 12 ms), which no player's start pays.
  bus=()
  [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && bus=(dbus-run-session --)
  exec "${bus[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

start_window_manager() {
  openbox >/dev/null 2>&1 &
  wm=$!
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.05; done
}
