#!/usr/bin/env bash
# Runs every test of the project: style checks, the optimised build the product runs, the service's unit and
# integration tests, the UI's unit tests, the browser end-to-end tests and the desktop host's tests.
set -euo pipefail
cd "$(dirname "$0")/.."
export CI="${CI:-}"
step() { printf '\n==> %s\n' "$*"; }
step "style and type checks";         make --no-print-directory lint
step "optimised service build";       make --no-print-directory server
step "service tests";                 make --no-print-directory test-server fuzz
step "stores on PostgreSQL";           make --no-print-directory test-server-pg
step "two nodes, one killed";         make --no-print-directory test-cluster
step "service under the thread sanitizer"; make --no-print-directory test-server-tsan
step "UI unit tests";                 make --no-print-directory test-ui
step "browser end-to-end tests";      make --no-print-directory test-e2e
step "desktop host tests";            make --no-print-directory test-host
