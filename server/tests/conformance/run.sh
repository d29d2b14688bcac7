#!/usr/bin/env bash
# Runs the public Engine.IO v4 and Socket.IO v5 protocol test suites against korvel-server in its
# conformance mode. The suites are not kept in this repository: they are downloaded once into
# SUITES_DIR, checked against the SHA-256 sums below, and reused from there on later runs.
#
# usage: run.sh KORVEL_SERVER_BIN SUITES_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 KORVEL_SERVER_BIN SUITES_DIR" >&2
  exit 2
fi
server_bin=$(realpath "$1")
suites_dir=$2
here=$(cd "$(dirname "$0")" && pwd)

# The suites talk to this fixed address.
listen=127.0.0.1:3000

# name | repository | ref | SHA-256 of test-suite.js
# The content is pinned by its SHA-256; a file that differs from it is never run.
suites=(
  "engine.io-protocol|socketio/engine.io-protocol|main|1d13901dd6ee1ba9b70a5c5c8a19ff5da397eb0aa40ec892e813b9ff7ad6edf8"
  "socket.io-protocol|socketio/socket.io-protocol|main|9fc4abce7be55bcd8741a2c62d242f3eb85560d2b669c15f2fdd8abea9a0c30d"
)

sha256_of() { sha256sum "$1" | cut -d' ' -f1; }

# Puts NAME/test-suite.js in place, from the earlier download when it still matches.
fetch_suite() {
  local name=$1 repo=$2 ref=$3 sum=$4
  local folder=$suites_dir/$name
  local file=$folder/test-suite.js
  mkdir -p "$folder"
  if [ -f "$file" ] && [ "$(sha256_of "$file")" = "$sum" ]; then return 0; fi
  local url=https://raw.githubusercontent.com/$repo/$ref/test-suite/test-suite.js
  if ! curl -fsSL --retry 2 --connect-timeout 10 --max-time 60 -o "$file.part" "$url"; then
    rm -f "$file.part"
    echo "conformance: the protocol test suites could not be fetched ($url); no test was run" >&2
    return 1
  fi
  local got
  got=$(sha256_of "$file.part")
  if [ "$got" != "$sum" ]; then
    rm -f "$file.part"
    echo "conformance: $url has SHA-256 $got, not the pinned $sum; no test was run" >&2
    return 1
  fi
  mv "$file.part" "$file"
}

mkdir -p "$suites_dir"
suites_dir=$(realpath "$suites_dir")
for entry in "${suites[@]}"; do
  IFS='|' read -r name repo ref sum <<<"$entry"
  fetch_suite "$name" "$repo" "$ref" "$sum" || exit 1
  # Each suite imports ./node-imports.js for its Node globals and uses top-level await (an ES module):
  # both are provided beside the downloaded file rather than by editing it.
  printf 'import %s;\n' "\"$(node -p 'require("url").pathToFileURL(process.argv[1]).href' "$here/suite-globals.mjs")\"" \
    >"$suites_dir/$name/node-imports.js"
  printf '{ "type": "module" }\n' >"$suites_dir/$name/package.json"
done

run_dir=$suites_dir/run
rm -rf "$run_dir"
mkdir -p "$run_dir"
"$server_bin" --listen "$listen" --database "$run_dir/korvel.db" --protocol-conformance >"$run_dir/server.log" 2>&1 &
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT

for _ in $(seq 1 150); do
  if grep -q 'korvel-server listening on' "$run_dir/server.log"; then break; fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "conformance: korvel-server exited before listening on $listen:" >&2
    cat "$run_dir/server.log" >&2
    exit 1
  fi
  sleep 0.2
done
if ! grep -q 'korvel-server listening on' "$run_dir/server.log"; then
  echo "conformance: korvel-server did not start listening on $listen" >&2
  exit 1
fi

failed=0
for entry in "${suites[@]}"; do
  IFS='|' read -r name _ <<<"$entry"
  printf '\n-- %s\n' "$name"
  # --exit: several tests leave their sockets open.
  (cd "$here" && npm exec --no -- mocha --exit --reporter spec "$suites_dir/$name/test-suite.js") || failed=1
done
if [ "$failed" -ne 0 ]; then
  echo "conformance: failures above; the server's log is $run_dir/server.log" >&2
fi
exit "$failed"
