#!/usr/bin/env bash
# Builds Pelko (Release) and starts it. Extra arguments go to the game.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The game's standard output is the game's alone (`./run.sh --list-scenes > file`): what the
# set-up and the build print, errors included, goes to standard error.
"$here/tools/setup-deps.sh" >&2
build="$here/build/release"
# Configured once; ninja itself runs cmake again when a CMakeLists.txt changes.
if ! [ -f "$build/build.ninja" ] ||
  ! grep -qx "CMAKE_BUILD_TYPE:STRING=Release" "$build/CMakeCache.txt" 2>/dev/null; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPELKO_BUILD_TESTS=OFF -DPELKO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" >&2
exec "$build/pelko" "$@"
