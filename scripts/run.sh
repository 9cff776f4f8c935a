#!/usr/bin/env bash
# Installs what building and running need and is missing, builds in Release
# and starts the editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" -DBUILD_TESTING=OFF
# The browser's engine (Chromium) will not run as root with its sandbox on.
if [[ $(id -u) -eq 0 ]]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "${BUILD_DIR:-$root/build}/larkspire-editor" "$@"
