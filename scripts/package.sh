#!/usr/bin/env bash
# Installs what is missing, builds in Release for /usr and makes the .deb
# (build-package/larkspire-editor_<version>_<arch>.deb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-package}
"$root/scripts/setup.sh"
BUILD_DIR=$build "$root/scripts/build.sh" -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
cd "$build"
cpack -G DEB
ls -1 "$build"/*.deb
