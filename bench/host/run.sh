#!/usr/bin/env bash
# Start-up time and idle memory of the desktop host on a throw-away desktop (the host end-to-end tests').
# Usage: bench/host/run.sh <korvel> <korvel-server> <service port>; BENCH_RUNS and BENCH_IDLE_SECONDS tune it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
KORVEL_E2E_RUN="$here/measure.mjs" exec "$here/../../tests/e2e/host/run.sh" "$@"
