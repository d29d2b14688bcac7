#!/usr/bin/env bash
# Runs the store tests of a service test build against a throw-away PostgreSQL cluster: initdb under a
# temporary folder, a free port on 127.0.0.1, stopped and removed again at the end.
#
# usage: scripts/test_postgres.sh <service test build folder> <tests to run> [<tests to leave out>]
# (ctest regular expressions)
set -euo pipefail
build=$1
tests=$2
excluded=${3:-^$}

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$pg_bin/initdb" ] || { echo "test_postgres: PostgreSQL's server programs are not installed" >&2; exit 1; }
work=$(mktemp -d)
# The server refuses to run as root; the package's own account runs it then.
as_server() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
[ "$(id -u)" = 0 ] && chown postgres "$work"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

stop() {
  as_server "$pg_bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT

as_server "$pg_bin/initdb" -D "$work/data" -A trust -U postgres -E UTF8 --no-sync >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log" >&2; exit 1; }
as_server "$pg_bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
  -o "-p $port -k $work -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null ||
  { cat "$work/server.log" >&2; exit 1; }

cd "$build"
KORVEL_TEST_POSTGRES="postgresql://postgres@127.0.0.1:$port" ctest --output-on-failure -R "$tests" -E "$excluded"
