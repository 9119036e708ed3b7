#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine: missing apt packages, then the npm
# packages of tools/npm into .deps/. Quick when everything is there already, and at once when
# the lists have not changed since the last set-up that went through.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
lists=("$here/tools/apt-packages.txt")
[ "${1:-}" = "--tests" ] && lists+=("$here/tools/apt-test-packages.txt")

deps="$here/.deps"
# A set-up that went through for these very lists and package.json needs no second look: the
# package checks are most of the time a start takes when nothing has changed.
stamp="$deps/setup${1:+-${1#--}}.stamp"
wanted=$(cat "${lists[@]}" "$here/tools/npm/package.json" | cksum)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && [ -d "$deps/node_modules" ]; then
  exit 0
fi

missing=()
for f in "${lists[@]}"; do
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < "$f"
done
# Node may come from elsewhere with its own npm; take Debian's only when there is none.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

mkdir -p "$deps"
if ! cmp -s "$here/tools/npm/package.json" "$deps/package.json" || [ ! -d "$deps/node_modules" ]; then
  cp "$here/tools/npm/package.json" "$deps/package.json"
  [ -f "$here/tools/npm/package-lock.json" ] && cp "$here/tools/npm/package-lock.json" "$deps/package-lock.json"
  (cd "$deps" && npm install --no-audit --no-fund --loglevel=error)
fi
echo "$wanted" >"$stamp"
