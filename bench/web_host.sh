#!/bin/bash
# Measures the web build in headless Chromium: the size of the site, the time
# from navigation to the first frame (of the game, and of a watched one-hour
# replay), the seeks in that replay, and the CPU of the tab while a game is
# played on the page's own clock.
#
# usage: bench/web_host.sh [SITE_DIR] [SECONDS]
# SITE_DIR defaults to build-web/site (scripts/web --no-serve makes it).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
site=${1:-$root/build-web/site}
seconds=${2:-10}
driver=$(dirname "$site")/bench-driver
"$root/tests/web/install_driver.sh" "$driver"
WOBBLIX_PLAYWRIGHT=$driver/node_modules/playwright-core WOBBLIX_CHROMIUM=$(command -v chromium) \
  node "$root/bench/web_host.mjs" "$site" "$seconds"
