#!/usr/bin/env bash
# Formats every tracked C++ file (*.cpp, *.h) in place with clang-format and
# the project's .clang-format; with --check changes nothing and fails, naming
# the files whose layout differs. Build folders and other untracked files are
# never read. The layout is the one clang-format 14 (Debian 12) makes; another
# version lays some lines out differently, so --check skips (status 77) with
# it, as it does without clang-format or outside a git checkout.
# $CLANG_FORMAT names the program to use.
#   scripts/format.sh [--check]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

check=0
case ${1:-} in
  --check) check=1 ;;
  '') ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
skip=1
((check)) && skip=77

formatter=${CLANG_FORMAT:-}
if [[ -z $formatter ]]; then
  for name in clang-format-14 clang-format; do
    if command -v "$name" >/dev/null; then formatter=$name; break; fi
  done
fi
if [[ -z $formatter ]] || ! command -v "$formatter" >/dev/null; then
  echo "clang-format is not installed (scripts/setup.sh --tests installs it): not checked" >&2
  exit $skip
fi
version=$("$formatter" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [[ $version != 14 ]]; then
  if ((check)); then
    echo "$formatter is version ${version:-unknown}; the layout is clang-format 14's: not checked" >&2
    exit 77
  fi
  echo "warning: $formatter is version ${version:-unknown}; the layout is clang-format 14's" >&2
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "$root is not a git checkout, so there is no list of tracked files: not checked" >&2
  exit $skip
fi
[[ -f .clang-format ]] || { echo "$root/.clang-format is missing" >&2; exit 2; }

files=()
while IFS= read -r -d '' file; do
  # A tracked file deleted in the working tree is not formatted.
  [[ -f $file ]] && files+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')
((${#files[@]})) || { echo "no tracked C++ files" >&2; exit 2; }

jobs=$(nproc)
if ((!check)); then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" "$formatter" -i --style=file
  exit 0
fi

# Each file is checked alone, so that the report names it in one short line
# (written whole even with the checks running side by side). clang-format
# reports a line out of place as "FILE:LINE:COLUMN: error: code should be
# clang-formatted"; any other failure (a bad .clang-format, a file it cannot
# read) is printed as it is.
export formatter
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" bash -c '
  out=$("$formatter" --dry-run --Werror --style=file "$1" 2>&1) && exit 0
  if grep -q "error: code should be clang-formatted" <<<"$out"; then
    printf "unformatted %s\n" "$1"
  else
    printf "failed %s: %s\n" "$1" "$(head -c 2000 <<<"$out" | tr "\n" " ")"
  fi' bash)
failed=$(sed -n 's/^failed //p' <<<"$report")
unformatted=$(sed -n 's/^unformatted //p' <<<"$report" | sort)
if [[ -n $failed ]]; then
  head -n 5 <<<"$failed" >&2
  echo "$formatter failed on $(wc -l <<<"$failed") files" >&2
  exit 2
fi
if [[ -n $unformatted ]]; then
  echo "Not formatted (scripts/format.sh formats them):" >&2
  echo "$unformatted" >&2
  exit 1
fi
