#!/bin/sh
# ./run.sh hands the game's standard output over untouched: the set-up's and the build's lines
# go to standard error, where they still show. Runs a copy of the script over stand-ins for the
# set-up, cmake and the game.
set -eu
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/tools" "$work/bin" "$work/build/release"
cp "$src/run.sh" "$work/run.sh"
printf '#!/bin/sh\necho "setup: installing fonts"\n' >"$work/tools/setup-deps.sh"
printf '#!/bin/sh\necho "Re-checking globbed directories..."\necho "ninja: no work to do."\n' \
  >"$work/bin/cmake"
printf '#!/bin/sh\necho "game: $*"\n' >"$work/build/release/pelko"
chmod +x "$work/run.sh" "$work/tools/setup-deps.sh" "$work/bin/cmake" "$work/build/release/pelko"
: >"$work/build/release/build.ninja"
echo "CMAKE_BUILD_TYPE:STRING=Release" >"$work/build/release/CMakeCache.txt"
PATH="$work/bin:$PATH" "$work/run.sh" --list-scenes >"$work/out" 2>"$work/err"
[ "$(cat "$work/out")" = "game: --list-scenes" ] || { echo "FAIL: standard output: $(cat "$work/out")"; exit 1; }
grep -q "no work to do" "$work/err" && grep -q "setup: installing" "$work/err" ||
  { echo "FAIL: the build's lines are lost: $(cat "$work/err")"; exit 1; }
echo "ok: run_script"
