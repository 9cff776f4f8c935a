#!/usr/bin/env bash
# Installs the Debian packages that building and running the editor need and
# that are not yet present; with --tests also those the tests need, and
# those named as arguments (the benchmarks' own set-up adds its peers).
#   scripts/setup.sh [--tests] [PACKAGE...]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev file
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxkbcommon-dev
  qt6-webengine-dev libqt6webenginecore6-bin
  zlib1g-dev libhunspell-dev hunspell-ru hunspell-en-us
  fonts-dejavu-core libqt6svg6 qt6-translations-l10n qt6-wayland
)
tests=(
  libgtest-dev libbenchmark-dev lintian clang-format
  desktop-file-utils appstream shared-mime-info
  xvfb xauth
  python3 openbox xdotool x11-utils x11-apps wmctrl
  dbus at-spi2-core python3-pyatspi
  weston
)
if [[ ${1:-} == --tests ]]; then
  shift
  packages+=("${tests[@]}")
fi
packages+=("$@")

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
