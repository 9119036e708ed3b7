#!/usr/bin/env bash
# Builds Pelko (Release) and starts it. Extra arguments go to the game.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/setup-deps.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPELKO_BUILD_TESTS=OFF -DPELKO_BUILD_BENCH=OFF >/dev/null
cmake --build "$here/build/release"
exec "$here/build/release/pelko" "$@"
