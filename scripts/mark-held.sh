#!/usr/bin/env bash
# Says whether a copy of the program runs as this user: exits 0 and prints
# the lock file when its single-instance mark is held, else exits 1. The mark
# lives where the user's identity says (/run/user/UID, /tmp/lumivale-UID, the
# .cache of the password database's home), whatever the environment says. It
# is read from the kernel's list of locks: probing by taking the lock, even for
# an instant, would make a copy starting at that instant see another and end.
set -euo pipefail
uid="$(id -u)"
home="$(getent passwd "$uid" | cut -d: -f6)"
for folder in "/run/user/$uid" "/tmp/lumivale-$uid" "${home:+$home/.cache}"; do
  lock="$folder/TS_Vantrel.lock"
  [ -n "$folder" ] && [ -f "$lock" ] || continue
  at="$(stat -c '%Hd %Ld %i' "$lock" | awk '{printf "%02x:%02x:%s", $1, $2, $3}')"
  if awk -v at="$at" '$2 == "FLOCK" && $6 == at { found = 1 } END { exit !found }' /proc/locks; then
    echo "$lock"
    exit 0
  fi
done
exit 1
