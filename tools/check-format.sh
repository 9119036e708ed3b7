#!/usr/bin/env bash
# Lists every tracked C++ source and header that clang-format (with the repository's
# .clang-format) would change, and fails when there is one. Hand-laid tables (*.inc) are
# left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format: clang-format introuvable"; exit 1; }
# The files as they were at the last check that passed (names, sizes, times, the style and the
# tool's version): when none has changed, neither has the answer.
stamp=build/format-check.stamp
fingerprint=$({
  clang-format --version
  cat .clang-format
  git ls-files -z -- '*.h' '*.cpp' | xargs -0 stat -c '%n %s %Y' 2>&1
} | cksum)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$fingerprint" ]; then
  echo "format: every C++ file is formatted (none changed since the last check)"
  exit 0
fi
# Batches of files spread over the cores; each batch prints its changed files' names at its
# end, in one short write, so the batches' answers never mix.
changed=$(git ls-files -z -- '*.h' '*.cpp' |
  xargs -0 -n 40 -P "$(nproc)" sh -c \
    'clang-format --style=file --dry-run "$@" 2>&1 |
       sed -nE "s/^([^:]+):[0-9]+:[0-9]+: warning:.*/\1/p" | sort -u' _ |
  sort -u)
if [ -n "$changed" ]; then
  echo "format: clang-format would change these files (run clang-format -i on them):"
  printf '  %s\n' $changed
  exit 1
fi
mkdir -p build && echo "$fingerprint" >"$stamp"
echo "format: every C++ file is formatted"
