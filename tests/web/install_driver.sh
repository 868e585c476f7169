#!/usr/bin/env bash
# Installs playwright-core, as package-lock.json pins it, into DIR/node_modules
# unless it is there already. It downloads no browser: the pages run in the
# system's chromium. Exits 3 when npm cannot install it.
#
# usage: install_driver.sh DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
mkdir -p "$dir"
if cmp -s "$here/package-lock.json" "$dir/package-lock.json" && [[ -d $dir/node_modules/playwright-core ]]; then
  exit 0
fi
echo "-- installing playwright-core into $dir"
cp "$here/package.json" "$here/package-lock.json" "$dir/"
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) || { rm -f "$dir/package-lock.json"; exit 3; }
