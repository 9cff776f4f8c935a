#!/usr/bin/env bash
# Installs what is missing, the test tools too (lintian among them, which
# checks the .deb made of the test build), builds, and runs every test
# headless; then builds
# and runs the tests again under AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test-sanitized.sh; LARKSPIRE_SKIP_SANITIZERS=1 leaves that pass out).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --tests
"$root/scripts/build.sh" -DBUILD_TESTING=ON
status=0
(
  export QT_QPA_PLATFORM=offscreen
  cd "${BUILD_DIR:-$root/build}"
  ctest --output-on-failure -j2
) || status=1
if [[ ${LARKSPIRE_SKIP_SANITIZERS:-0} != 1 ]]; then
  "$root/scripts/test-sanitized.sh" || status=1
fi
exit $status
