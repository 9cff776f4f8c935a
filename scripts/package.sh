#!/usr/bin/env bash
# Installs what is missing, builds in Release for /usr, makes the .deb
# (build-package/larkspire-editor_<version>_<arch>.deb) and checks it with
# lintian, which fails on any error or warning.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-package}
"$root/scripts/setup.sh" lintian
BUILD_DIR=$build "$root/scripts/build.sh" -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
cd "$build"
cpack -G DEB
deb=$(ls -1 "$build"/larkspire-editor_*.deb)
lintian --fail-on error,warning "$deb"
echo "$deb"
