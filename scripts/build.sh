#!/usr/bin/env bash
# Configures and builds the project in Release into build/ (or $BUILD_DIR),
# with as many jobs as there are cores and memory for (a compile of the
# browser's parts takes about 1 GB). On a terminal one line shows the
# progress; a failed build prints everything the build said.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null

jobs=$(nproc)
memory_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
by_memory=$((memory_kb / 1100000))
((by_memory >= 1)) || by_memory=1
((jobs <= by_memory)) || jobs=$by_memory

log=$(mktemp)
trap 'rm -f "$log"' EXIT
started=$SECONDS
status=0
cmake --build "$build" -j"$jobs" 2>&1 | tee "$log" | while IFS= read -r line; do
  if [[ -t 1 && $line =~ ^\[([0-9]+)/([0-9]+)\]\  ]]; then
    printf '\rbuilding %s: %s/%s' "${build##*/}" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
  fi
done || status=$?
if [[ -t 1 ]]; then printf '\r\033[K'; fi
if ((status != 0)); then
  grep -v -E '^\[[0-9]+/[0-9]+\] ' "$log" >&2 || true
  echo "build failed in $build" >&2
  exit $status
fi
echo "built $build in $((SECONDS - started)) s ($jobs jobs)"
