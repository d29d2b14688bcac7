#!/usr/bin/env bash
# Runs every test of the project: style checks, the optimised build the product runs, the service's unit and
# integration tests, the UI's unit tests, the browser end-to-end tests and the desktop host's tests.
#
# Two phases, each in two lanes that run side by side: first every build (and the style checks), then every test
# suite. A single build or suite leaves a core idle part of the time (a build's last large file, a suite waiting
# on its service or browser), which the other lane fills. Each lane keeps at most two compilers busy, so the
# machine is never asked for more memory than two parallel builds need. The suites do not share ports or files.
#
# Every step runs even when an earlier one failed; the failed steps are listed last with the end of their output
# (where the test runners sum up their failures), so one run shows everything that is broken.
set -uo pipefail
cd "$(dirname "$0")/.."
export CI="${CI:-}"
logs=build/test-logs
rm -rf "$logs" && mkdir -p "$logs"
: > "$logs/failed" && : > "$logs/times"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

# What the build phase makes; the test phase takes it as made (`make -o`) instead of checking it again.
BUILDS=(server server-test server-tsan fuzz-build host-test host-e2e-build ui-web)
made=()
for target in "${BUILDS[@]}"; do made+=(-o "$target"); done

# step <lane> <target> [make options...]: the target's output goes to its log, which is printed whole when the
# step ends (one step at a time, so the lanes' outputs do not interleave), with its wall and processor time.
step() {
  local lane=$1 target=$2 started=$SECONDS status=ok
  shift 2
  printf '==> [%s] %s started\n' "$lane" "$target"
  (
    make --no-print-directory "$@" "$target" > "$logs/$target.log" 2>&1
    status=$?
    # the processor time of everything the step ran ("1m2.5s 0m3.1s" for user and system)
    times > "$logs/$target.cpu"
    awk 'END { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } print t }' \
      "$logs/$target.cpu" > "$logs/$target.cpu.s"
    exit $status
  ) || status=failed
  local cpu
  cpu=$(cat "$logs/$target.cpu.s")
  [ "$status" = ok ] || echo "$target" >> "$logs/failed"
  (
    flock 9
    printf '\n==> [%s] %s: %s in %ds\n' "$lane" "$target" "$status" $((SECONDS - started))
    cat "$logs/$target.log"
    printf '%6ds %7.0fs  %s%s\n' $((SECONDS - started)) "$cpu" "$target" "$([ "$status" = ok ] || echo '  FAILED')" >> "$logs/times"
  ) 9> "$logs/.print-lock"
}

lanes() {  # lanes "<lane 1 steps>" "<lane 2 steps>": each lane's steps in order, the lanes side by side
  local pids=() lane=0 spec
  for spec in "$@"; do
    lane=$((lane + 1))
    (
      for target in $spec; do
        # shellcheck disable=SC2086
        step "$lane" "$target" $EXTRA
      done
    ) &
    pids+=($!)
  done
  wait "${pids[@]}"
}

phase_started=$SECONDS
printf '\n==> builds\n'
EXTRA="" lanes "server-test server-tsan fuzz-build" "lint server ui-web host-test host-e2e-build"
build_seconds=$((SECONDS - phase_started))

phase_started=$SECONDS
printf '\n==> tests\n'
# The two suites that drive browsers (the screens in Chromium, the desktop host's web view) share a lane, so they
# never compete for the cores with each other.
EXTRA="${made[*]}" lanes "test-server test-server-pg test-cluster test-server-tsan fuzz" \
  "test-bench test-e2e test-host test-ui"
test_seconds=$((SECONDS - phase_started))

printf '\n==> time per step (wall, processor)\n'
cat "$logs/times"
printf '%6ds  builds phase\n%6ds  tests phase\n' "$build_seconds" "$test_seconds"
mapfile -t failed < "$logs/failed"
if ((${#failed[@]})); then
  for target in "${failed[@]}"; do
    printf '\n==> failed: %s; the end of its output:\n' "$target"
    tail -n 80 "$logs/$target.log"
  done
  printf '\n==> failed steps: %s\n' "${failed[*]}"
  exit 1
fi
printf '\n==> every step passed\n'
