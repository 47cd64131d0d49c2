#!/usr/bin/env bash
# Runs a command that starts the real program as a user of its own: a home,
# every XDG folder and a runtime folder of its own, and nothing of the
# caller's session (no bus, no display, no desktop).
#
# The program's single-instance mark follows from the user id, never from the
# environment: /run/user/UID, /tmp/lumivale-UID and the .cache of the home the
# password database gives. As root (as CI runs) the command runs in a mount
# namespace of its own, where fresh tmpfs cover /tmp, /run/user and that home,
# so a copy the player runs as the same user is neither met nor touched, nor
# its settings, thumbnails or Trash. Without root (or where root may not
# mount) there is no such namespace: the command then runs only when no copy
# holds the mark, and says why not.
#
# Usage: private_user.sh KEEP... [--session-bus] -- COMMAND [ARGS...]
#   KEEP: folders the command needs (the checkout, the build); when one lies
#   under a covered folder it is carried into the namespace as it is.
#   --session-bus: a session bus of its own for the command's life, as a
#   desktop has, so that the desktop's GIO modules (gvfs) are at work.
set -euo pipefail
me="$(realpath "$0")"
bus=no
keep=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  if [ "$1" = --session-bus ]; then bus=yes; elif [ -d "$1" ]; then keep+=("$(realpath "$1")"); fi
  shift
done
[ $# -gt 1 ] || { echo "usage: private_user.sh KEEP... [--session-bus] -- COMMAND [ARGS...]" >&2; exit 2; }
shift
uid="$(id -u)"
password_home="$(getent passwd "$uid" | cut -d: -f6)"

# Root in a container without the right to mount is root without the namespace.
if [ "$uid" -eq 0 ] && [ -z "${LUMIVALE_PRIVATE_MOUNTS:-}" ] && ! unshare --mount true 2>/dev/null; then
  echo "private_user.sh: no mount namespace of its own (unshare --mount is refused here): running only" >&2
  echo "while no copy of the program runs as this user." >&2
elif [ "$uid" -eq 0 ] && [ -z "${LUMIVALE_PRIVATE_MOUNTS:-}" ]; then
  options=()
  [ "$bus" = yes ] && options+=(--session-bus)
  LUMIVALE_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private \
    "$me" "${options[@]}" "${keep[@]}" "$(pwd -P)" -- "$@"
fi

# A fresh tmpfs over FOLDER, with what KEEP holds under it carried over
# through a descriptor of the folder taken before it was covered. The folder,
# and those on the way to what is kept, keep their owners and modes: a
# checkout in a 0700 folder stays out of reach of what runs as nobody.
cover() {  # FOLDER
  local folder="$1" fd k rel on part parts
  [ -d "$folder" ] || return 0
  exec {fd}<"$folder"
  mount -t tmpfs lumivale-private "$folder"
  chown --reference="/proc/self/fd/$fd" "$folder"
  chmod --reference="/proc/self/fd/$fd" "$folder"
  for k in "${keep[@]}"; do
    case "$k" in
      "$folder" | "$folder"/*)
        rel="${k#"$folder"}"
        on=""
        IFS=/ read -ra parts <<<"${rel#/}"
        for part in "${parts[@]}"; do
          on="$on/$part"
          [ -d "$folder$on" ] && continue
          mkdir "$folder$on"
          chown --reference="/proc/self/fd/$fd$on" "$folder$on"
          chmod --reference="/proc/self/fd/$fd$on" "$folder$on"
        done
        # Not canonicalised: the name of the descriptor is the folder now covered.
        mount --no-canonicalize --bind "/proc/self/fd/$fd$rel" "$k"
        ;;
    esac
  done
  exec {fd}<&-
}

if [ -n "${LUMIVALE_PRIVATE_MOUNTS:-}" ]; then
  unset LUMIVALE_PRIVATE_MOUNTS
  cover /tmp
  cover /run/user
  # The home as a whole, not its .cache alone: a .cache the player has not
  # got yet would otherwise be made in the real home.
  if [ -n "$password_home" ] && [ "$password_home" != / ]; then cover "$password_home"; fi
elif lock="$("$(dirname "$me")/../../scripts/mark-held.sh")"; then
  echo "private_user.sh: a copy of the program runs as this user (it holds $lock)." >&2
  echo "The tests that start the program share its mark: close it, or run them as root where" >&2
  echo "root may mount, and they run in a mount namespace of their own." >&2
  exit 1
fi

base="$(mktemp -d /tmp/lumivale-user.XXXXXX)"
trap 'rm -rf "$base"' EXIT
export HOME="$base/home" XDG_CONFIG_HOME="$base/config" XDG_CACHE_HOME="$base/cache" \
  XDG_DATA_HOME="$base/data" XDG_STATE_HOME="$base/state" XDG_RUNTIME_DIR="$base/runtime" \
  XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset TMPDIR WINEPREFIX DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XAUTHORITY \
  QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE \
  XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE XDG_SESSION_ID DESKTOP_SESSION KDE_FULL_SESSION \
  GIO_EXTRA_MODULES GTK_MODULES
if [ "$bus" = yes ]; then
  dbus-run-session -- "$@"
else
  # An address that leads nowhere: unset, libdbus would start a bus of its own.
  DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus "$@"
fi
