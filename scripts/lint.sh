#!/usr/bin/env bash
# The service's module boundaries, clang-format for C++, ESLint + Prettier + tsc for TypeScript. Fails on any
# difference.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check_modules.sh
scripts/check_modules_test.sh >/dev/null
# Inside a git checkout, the files git knows of (tracked or not ignored); elsewhere (an exported tree), every one.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t cpp < <(git ls-files -co --exclude-standard 'server/*.cpp' 'server/*.h' 'host/*.cpp' 'host/*.h' 'bench/*.cpp' 'bench/*.h')
else
  mapfile -t cpp < <(find server host bench \( -name build -o -name node_modules \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if [ ${#cpp[@]} -gt 0 ]; then clang-format --dry-run --Werror "${cpp[@]}"; fi
(cd ui && npx tsc --noEmit && npx eslint . && npx prettier --check .)
(cd tests/e2e && npx prettier --check . --config ../../ui/.prettierrc.json)
