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
. "$(dirname "$0")/lib/postgres.sh"

work=$(mktemp -d)
stop() {
  pg_stop "$work"
  rm -rf "$work"
}
trap stop EXIT
pg_start "$work"

cd "$build"
KORVEL_TEST_POSTGRES="postgresql://postgres@127.0.0.1:$PG_PORT" ctest --output-on-failure -R "$tests" -E "$excluded"
