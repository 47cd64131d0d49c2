#!/usr/bin/env bash
# Builds the Debian package and installs it with apt, through sudo when not
# root. LUMIVALE_NO_RECOMMENDS=1 leaves out the recommended bitmap editors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMIVALE_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build"
# cpack names the package from the project's version; take the name it reports.
deb="$(cd "$build" && cpack -G DEB | sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p')"
[ -f "$deb" ] || { echo "install.sh: no package was built" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
extra=()
[ "${LUMIVALE_NO_RECOMMENDS:-}" = 1 ] && extra+=(--no-install-recommends)
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${extra[@]}" "$deb"
echo "installed $(basename "$deb")"
