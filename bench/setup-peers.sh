#!/usr/bin/env bash
# Installs what bench/keys-to-screen.sh needs beyond the project's own set-up:
# the two peer editors it compares with, the X server, window manager and
# tools it drives them with, and the X libraries its small timing tool links.
set -euo pipefail

packages=(
  featherpad mousepad
  xvfb xauth openbox xdotool x11-utils dbus dbus-x11
  g++ libx11-dev libxext-dev libxtst-dev libxdamage-dev libxfixes-dev
  fonts-dejavu-core python3
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
