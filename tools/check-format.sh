#!/usr/bin/env bash
# Lists every tracked C++ source and header that clang-format (with the repository's
# .clang-format) would change, and fails when there is one. Hand-laid tables (*.inc) are
# left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
changed=$(git ls-files -z -- '*.h' '*.cpp' |
  xargs -0 clang-format --style=file --dry-run 2>&1 |
  sed -nE 's/^([^:]+):[0-9]+:[0-9]+: warning:.*/\1/p' | sort -u)
if [ -n "$changed" ]; then
  echo "format: clang-format would change these files (run clang-format -i on them):"
  printf '  %s\n' $changed
  exit 1
fi
echo "format: every C++ file is formatted"
