#!/usr/bin/env bash
# clang-format for C++, ESLint + Prettier + tsc for TypeScript. Fails on any difference.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t cpp < <(git ls-files -co --exclude-standard 'server/*.cpp' 'server/*.h' 'host/*.cpp' 'host/*.h' 'bench/*.cpp' 'bench/*.h')
if [ ${#cpp[@]} -gt 0 ]; then clang-format --dry-run --Werror "${cpp[@]}"; fi
(cd ui && npx tsc --noEmit && npx eslint . && npx prettier --check .)
(cd tests/e2e && npx prettier --check . --config ../../ui/.prettierrc.json)
