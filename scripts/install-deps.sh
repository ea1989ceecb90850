#!/usr/bin/env bash
# Installs what Quibbet needs on Debian 12; does nothing when all of it is there already.
#   bash scripts/install-deps.sh run    what building and running the program needs
#   bash scripts/install-deps.sh test   that, and what the tests, fuzzing and the package need
set -euo pipefail

run_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libcurl4-openssl-dev zlib1g-dev libbrotli-dev libzstd-dev ca-certificates
  # GIO's proxy resolver and its modules, which read the desktop's proxy settings
  libglib2.0-dev glib-networking
)
test_packages=(
  # the formatting check lists the files with git; the package is made with dpkg's tools
  git clang-format dpkg-dev file
  # a real X server, window managers (openbox, and GNOME's mutter) and input events for the
  # window tests, a TLS certificate maker
  xvfb xauth xdotool x11-utils openbox mutter wmctrl openssl desktop-file-utils
  # a headless Wayland compositor and Qt's Wayland platform, which the package recommends; the
  # accessibility bus on a D-Bus session of the test's own, read from Python
  weston qt6-wayland dbus at-spi2-core python3-pyatspi
  # libproxy's readers of KDE's proxy settings and of automatic configuration scripts,
  # and KDE's command that it reads them with
  libproxy1-plugin-kconfig libproxy1-plugin-webkit libkf5config-bin
  # the package's checks
  lintian appstream
  # sanitizer and fuzzing builds
  clang libclang-rt-14-dev
)

case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: bash scripts/install-deps.sh run|test" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

install=(apt-get install -y -q --no-install-recommends "${missing[@]}")
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Quibbet needs packages that are not installed, and sudo is not here to install them." >&2
    echo "As root (su -), run these two commands, then start this one again:" >&2
    echo "  apt-get update" >&2
    echo "  ${install[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
