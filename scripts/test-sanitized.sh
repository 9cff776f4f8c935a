#!/usr/bin/env bash
# Builds the project and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (or $ASAN_BUILD_DIR) and runs the
# tests headless. Any sanitizer report fails the test it comes from.
# scripts/test.sh runs this after the normal pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ASAN_BUILD_DIR:-$root/build-asan}
sanitize="-fsanitize=address,undefined"

started=$SECONDS
BUILD_DIR=$build "$root/scripts/build.sh" -DBUILD_TESTING=ON \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$sanitize -fno-omit-frame-pointer -fno-sanitize-recover=all" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
  -DCMAKE_MODULE_LINKER_FLAGS="$sanitize"
built=$SECONDS

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0
cd "$build"

# The tests that run the real web engine (Chromium in our process). Chromium
# frees some objects through a base-class pointer of a smaller size, which
# ASan reports as a new/delete type mismatch inside the engine; that check is
# off for these tests alone.
webengine='^(WebEngineBrowserTest|BrowserHostTest|PageDialogTest)$'
# The same on a real X display: the leaks the engine and the GL libraries
# leave at exit come with stacks unwound through code without frame pointers,
# or from a library already unloaded ("<unknown module>"), which no
# suppression can match, and the slow unwinder that would give whole stacks
# takes the test past its time limit. Leak checking is off for them; memory
# errors and undefined behaviour are still checked. StartupTest runs the
# editor on an X server of its own: one run in about fifteen reported 128
# bytes from such an unloaded library at exit.
webengine_x11='^(BrowserHostTest_xcb|StartupTest)$'
# The desktop tests drive the whole program under a window manager; they check
# behaviour, and the web engine in the program would need the checks above off
# for all of it. They run in the normal pass only.
status=0
ASAN_OPTIONS=$ASAN_OPTIONS:new_delete_type_mismatch=0:detect_leaks=0 \
  ctest --output-on-failure -j2 --tests-regex "$webengine_x11" || status=1
ASAN_OPTIONS=$ASAN_OPTIONS:new_delete_type_mismatch=0 \
  ctest --output-on-failure -j2 --tests-regex "$webengine" || status=1
ctest --output-on-failure -j2 --label-exclude desktop --exclude-regex "$webengine|$webengine_x11" || status=1

echo "sanitizer pass: build $((built - started)) s, tests $((SECONDS - built)) s"
exit $status
