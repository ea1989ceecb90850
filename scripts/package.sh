#!/usr/bin/env bash
# Builds build-package/quibbet_<version>_amd64.deb and checks what it installs and depends on, with
# lintian (no error, no warning) and AppStream's validator.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset package
cmake --build --preset package
(cd build-package && cpack -G DEB)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
deb=build-package/quibbet_${version}_amd64.deb
depends=$(dpkg-deb -f "$deb" Depends)
contents=$(dpkg-deb -c "$deb")
for needed in libqt6widgets6 libcurl4 ca-certificates libglib2.0-0 glib-networking; do
  grep -q "$needed" <<<"$depends" || { echo "$deb does not depend on $needed: $depends"; exit 1; }
done
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q qt6-wayland <<<"$recommends" || { echo "$deb does not recommend qt6-wayland"; exit 1; }
for file in ./usr/bin/quibbet ./usr/share/applications/quibbet.desktop \
  ./usr/share/icons/hicolor/48x48/apps/quibbet.png ./usr/share/doc/quibbet/copyright \
  ./usr/share/doc/quibbet/changelog.gz ./usr/share/man/man1/quibbet.1.gz \
  ./usr/share/metainfo/io.github.quibbet.quibbet.metainfo.xml; do
  grep -q " $file\$" <<<"$contents" || { echo "$deb lacks $file"; exit 1; }
done
desktop-file-validate assets/quibbet.desktop

# The metainfo on its own, then as installed beside the desktop entry it names.
appstreamcli validate --no-net assets/quibbet.metainfo.xml
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
appstreamcli validate-tree --no-net "$tree"

lintian --fail-on error,warning "$deb"
echo "$deb: Depends: $depends; Recommends: $recommends"
