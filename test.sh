#!/usr/bin/env bash
# Builds a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# `./test.sh --quick` leaves out the long cases labelled "slow" (fuzz replay, crash loop, full
# picture decode, contact sheet) and draws each screen at one window size; other arguments go
# to ctest.
set -euo pipefail
quick=()
if [ "${1:-}" = "--quick" ]; then
  quick=(-LE slow)
  # Screenshot tests then draw each screen at one window size (tests/support/window_sizes.h).
  export PELKO_QUICK_TESTS=1
  shift
fi
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/setup-deps.sh" --tests
# The engine includes only lower engine modules, never the game.
python3 "$here/tools/check-layering.py"
# Formatting: fails, listing the files, when clang-format would change any C++ file.
"$here/tools/check-format.sh"
build="$here/build/debug-asan"
# Configured once; ninja itself runs cmake again when a CMakeLists.txt changes.
if ! [ -f "$build/build.ninja" ] ||
  ! grep -qx "PELKO_SANITIZE:BOOL=ON" "$build/CMakeCache.txt" 2>/dev/null; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELKO_SANITIZE=ON >/dev/null
fi
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy
cd "$build"
# Screenshot tests need a display; everything else runs headless anyway.
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --output-on-failure -j "$(nproc)" "${quick[@]}" "$@"

