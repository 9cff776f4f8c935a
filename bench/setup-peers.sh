#!/usr/bin/env bash
# Installs what bench/keys-to-screen.sh needs beyond the project's test set-up:
# the two peer editors it compares with, the D-Bus session tools they want,
# and the X libraries its small timing tool links.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/scripts/setup.sh" --tests \
  featherpad mousepad dbus dbus-x11 \
  g++ libx11-dev libxext-dev libxtst-dev libxdamage-dev libxfixes-dev
