#!/usr/bin/env bash
# Builds the start-up benchmark and prints the editor's start-up figures with
# and without the browser. Runs under Xvfb when there is no display.
#   bench/startup.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
"$root/scripts/setup.sh" libbenchmark-dev xvfb xauth
BUILD_DIR=$build "$root/scripts/build.sh" -DBUILD_TESTING=OFF -DLARKSPIRE_BUILD_BENCH=ON
# Chromium will not run as root with its sandbox on.
if [[ $(id -u) -eq 0 ]]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/larkspire-startup-bench" "$@"
fi
exec "$build/larkspire-startup-bench" "$@"
