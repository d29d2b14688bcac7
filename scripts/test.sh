#!/usr/bin/env bash
# Runs every test of the project: style checks, the optimised build the product runs, the service's unit and
# integration tests, the UI's unit tests, the browser end-to-end tests and the desktop host's tests.
# Every step runs even when an earlier one failed; the failed steps are listed last with the end of their output
# (where the test runners sum up their failures), so one run shows everything that is broken.
set -uo pipefail
cd "$(dirname "$0")/.."
export CI="${CI:-}"
failed=()
timings=()
logs=build/test-logs
rm -rf "$logs" && mkdir -p "$logs"
step() {
  local name=$1 target=$2
  local started=$SECONDS
  printf '\n==> %s\n' "$name"
  make --no-print-directory "$target" 2>&1 | tee "$logs/$target.log" || failed+=("$target")
  timings+=("$(printf '%6ds  %s' $((SECONDS - started)) "$target")")
}
step "style and type checks" lint
step "optimised service build" server
step "service tests" test-server
step "fuzzing" fuzz
step "stores on PostgreSQL" test-server-pg
step "two nodes, one killed" test-cluster
step "service under the thread sanitizer" test-server-tsan
step "UI unit tests" test-ui
step "benchmark tools" test-bench
step "browser end-to-end tests" test-e2e
step "desktop host tests" test-host
printf '\n==> time per step\n'
printf '%s\n' "${timings[@]}"
if ((${#failed[@]})); then
  for target in "${failed[@]}"; do
    printf '\n==> failed: %s; the end of its output:\n' "$target"
    tail -n 80 "$logs/$target.log"
  done
  printf '\n==> failed steps: %s\n' "${failed[*]}"
  exit 1
fi
printf '\n==> every step passed\n'
