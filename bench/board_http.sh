#!/usr/bin/env bash
# The board over HTTP on each backend: posts a second held by 16 clients, and
# the p50 and p99 of GET /api/boards/1-classic at 100 keep-alive clients with
# 10,000 runs stored.
#   bench/board_http.sh BUILD_DIR [sqlite|postgresql]
# PostgreSQL runs in a throwaway cluster of pg_virtualenv.
set -euo pipefail
build=$1
backend=${2:-both}
here=$(cd "$(dirname "$0")" && pwd)
board=$build/platform/board/wobblix-board

if [[ $backend == both ]]; then
  "$0" "$build" sqlite
  pg_virtualenv -t "$0" "$build" postgresql
  exit
fi

work=$(mktemp -d)
server=
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if [[ $backend == sqlite ]]; then
  db=sqlite:$work/board.sqlite
else
  db=postgresql://
  psql -qc 'DROP TABLE IF EXISTS entries, runs, board_schema, board_generation CASCADE' >/dev/null
fi

"$board" serve --listen 127.0.0.1:0 --db "$db" --posts-per-minute 0 2>"$work/log" >/dev/null &
server=$!
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/log")
  [[ -n $port ]] && break
  sleep 0.05
done
url=http://127.0.0.1:$port

echo "== $backend"
wrk -t16 -c16 -d10s -s "$here/board_post.lua" "$url" -- "$RANDOM$$" | sed -n 's/^Requests\/sec:/posts\/s (16 clients):/p'
total() { curl -s "$url/api/boards/1-classic?limit=1" | sed 's/.*"total":\([0-9]*\).*/\1/'; }
while (( $(total) < 10000 )); do
  wrk -t16 -c16 -d5s -s "$here/board_post.lua" "$url" -- "$RANDOM$$" >/dev/null
done
echo "runs stored: $(total)"
wrk -t8 -c100 -d15s --latency "$url/api/boards/1-classic" |
  sed -n -e 's/^Requests\/sec:/GET \/api\/boards\/1-classic requests\/s:/p' -e 's/^ *50%/p50/p' -e 's/^ *99%/p99/p'
