#!/usr/bin/env bash
# Installs what is missing, builds in Release for /usr (with Debian's
# hardening flags, which a Release build takes from dpkg-buildflags), makes
# the two .debs (build-package/larkspire-editor_<version>_<arch>.deb and
# larkspire-editor-browser_<version>_<arch>.deb) and checks them with
# lintian, which fails on any error or warning and on any hardening tag.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-package}
"$root/scripts/setup.sh" lintian
BUILD_DIR=$build "$root/scripts/build.sh" -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr -DLARKSPIRE_HARDENING=ON
cd "$build"
rm -f "$build"/larkspire-editor*.deb
cpack -G DEB
debs=("$build"/larkspire-editor_*.deb "$build"/larkspire-editor-browser_*.deb)
report=$(lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "${debs[@]}") || {
  echo "$report"
  exit 1
}
[[ -z $report ]] || echo "$report"
if grep -q ': hardening-' <<<"$report"; then
  echo "lintian: the binaries lack hardening" >&2
  exit 1
fi
printf '%s\n' "${debs[@]}"
