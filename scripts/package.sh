#!/usr/bin/env bash
# Builds build-package/quibbet_1.00_amd64.deb and checks what it installs and depends on.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset package
cmake --build --preset package
(cd build-package && cpack -G DEB)

deb=build-package/quibbet_1.00_amd64.deb
depends=$(dpkg-deb -f "$deb" Depends)
contents=$(dpkg-deb -c "$deb")
for needed in libqt6widgets6 libcurl4 ca-certificates; do
  grep -q "$needed" <<<"$depends" || { echo "$deb does not depend on $needed: $depends"; exit 1; }
done
for file in ./usr/bin/quibbet ./usr/share/applications/quibbet.desktop \
  ./usr/share/icons/hicolor/48x48/apps/quibbet.png; do
  grep -q " $file\$" <<<"$contents" || { echo "$deb lacks $file"; exit 1; }
done
desktop-file-validate assets/quibbet.desktop
echo "$deb: Depends: $depends"
