#!/usr/bin/env bash
# Installs what Quibbet needs to build, run and be tested on Debian 12; does nothing when all
# of it is there already.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config dpkg-dev file git clang-format
  qt6-base-dev libgl-dev libcurl4-openssl-dev zlib1g-dev libbrotli-dev libzstd-dev ca-certificates
  # GIO's proxy resolver and its modules, which read the desktop's proxy settings
  libglib2.0-dev glib-networking
  # tests: a real X server, a window manager and input events for the end-to-end test, a TLS
  # certificate maker
  xvfb xauth xdotool x11-utils openbox wmctrl openssl desktop-file-utils
  # tests: a headless Wayland compositor and Qt's Wayland platform, which the package
  # recommends; the accessibility bus on a D-Bus session of the test's own, read from Python
  weston qt6-wayland dbus at-spi2-core python3-pyatspi
  # tests: libproxy's readers of KDE's proxy settings and of automatic configuration scripts,
  # and KDE's command that it reads them with
  libproxy1-plugin-kconfig libproxy1-plugin-webkit libkf5config-bin
  # the package's checks
  lintian appstream
  # sanitizer and fuzzing builds
  clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
