#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-image-formats-plugins
  libyaml-cpp-dev libglib2.0-dev libxcb1-dev libfontconfig-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev libimlib2-dev libgdk-pixbuf-2.0-dev
  clang-14 libclang-rt-14-dev
  xvfb xauth openbox icewm fluxbox xfwm4 mutter xdotool wmctrl x11-utils imagemagick xclip feh
  python3-pytest python3-pyatspi python3-gi gir1.2-atspi-2.0 at-spi2-core dbus dbus-x11
  weston qt6-wayland
  fonts-dejavu-core desktop-file-utils appstream dpkg-dev file lintian
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
