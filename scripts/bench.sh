#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release and prints their figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" libbenchmark-dev
BUILD_DIR=${BUILD_DIR:-$root/build-bench} "$root/scripts/build.sh" -DBUILD_TESTING=OFF -DLARKSPIRE_BUILD_BENCH=ON
exec "${BUILD_DIR:-$root/build-bench}/larkspire-bench" "$@"
