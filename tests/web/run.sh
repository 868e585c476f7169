#!/usr/bin/env bash
# Builds the site with scripts/web and drives it in headless Chromium through
# playwright-core, with axe-core for its accessibility (both pinned by
# package-lock.json, installed into the build folder here, never during the
# site's build).
#
# usage: run.sh BUILD_DIR WOBBLIX_SIM ASSET_COMPILER [WOBBLIX_BOARD]
# With the board, a game is posted to a real one that serves the site.
# Exits 77 (skipped) only when a tool from outside the project is missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1
sim=$2
compiler=$3
board=${4:-}

skip() { echo "SKIP: $*"; exit 77; }

for tool in em++ emcmake node npm chromium compare identify; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

web=$build/web
echo "-- building the site in $web"
WOBBLIX_NO_INSTALL=1 WOBBLIX_WEB_BUILD_DIR=$web WOBBLIX_ASSET_COMPILER=$compiler WOBBLIX_JOBS=${WOBBLIX_JOBS:-4} \
  "$root/scripts/web" --no-serve || { echo "FAIL: the site did not build"; exit 1; }

driver=$build/web-test
"$here/install_driver.sh" "$driver" ||
  skip "npm could not install playwright-core (is the package registry reachable?)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "-- driving the site in $(chromium --version 2>/dev/null)"
WOBBLIX_SITE=$web/site WOBBLIX_SIM=$sim WOBBLIX_BOARD=$board WOBBLIX_WORK=$work WOBBLIX_CHROMIUM=$(command -v chromium) \
  WOBBLIX_PLAYWRIGHT=$driver/node_modules/playwright-core WOBBLIX_AXE=$driver/node_modules/axe-core/axe.min.js \
  node "$here/browser_test.mjs"
status=$?
if ((status != 0)) && [[ -n ${WOBBLIX_KEEP_WORK:-} ]]; then
  trap - EXIT
  echo "-- the pictures are kept in $work"
fi
exit $status
