#!/usr/bin/env bash
# Installs the Debian packages the project needs that are not yet present,
# and those named as arguments (the benchmarks' own set-up adds its peers).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxkbcommon-dev
  qt6-webengine-dev libqt6webenginecore6-bin
  libgtest-dev libbenchmark-dev zlib1g-dev
  libhunspell-dev hunspell-ru hunspell-en-us
  fonts-dejavu-core libqt6svg6 qt6-translations-l10n
  desktop-file-utils appstream shared-mime-info dpkg-dev file
  xvfb xauth
  python3 openbox xdotool x11-utils x11-apps wmctrl
  dbus at-spi2-core python3-pyatspi
  qt6-wayland weston
  "$@"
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
