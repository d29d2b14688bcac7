#!/usr/bin/env bash
# scripts/check_modules.sh on small trees: each case writes one include into a tree of two modules and says
# whether the check passes and, when it fails, what the message names.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_modules.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# case: <file that includes> <included path> <expected exit: 0 or 1> <expected text in the message>
cases=(
  "modules/talks/talk.cpp|modules/people/card.h|0|"
  "modules/talks/talk.cpp|modules/people/private_card.h|1|not a public header of people"
  "modules/talks/tests/talk_test.cpp|modules/people/private_card.h|1|not a public header of people"
  "modules/talks/talk.cpp|modules/talks/own.h|0|"
  "modules/talks/talk.cpp|modules/module_context.h|0|"
  "modules/talks/talk.cpp|modules/ghosts/thing.h|1|no module's"
  "http/router.cpp|modules/people/card.h|1|infrastructure must not include a module"
  "outbound/queue.h|modules/talks/own.h|1|infrastructure must not include a module"
  "app/list.cpp|modules/people/private_card.h|0|"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r file included expected text <<<"$entry"
  tree="$work/src"
  rm -rf "$tree"
  mkdir -p "$tree/modules/talks" "$tree/modules/people" "$tree/http"
  printf '# the card\ncard.h  # used by talks\n' >"$tree/modules/people/public_headers"
  touch "$tree/modules/people/card.h" "$tree/modules/people/private_card.h" "$tree/modules/talks/own.h"
  mkdir -p "$(dirname "$tree/$file")"
  printf '#include <vector>\n  #include "%s"\n' "$included" >"$tree/$file"
  status=0
  message=$("$check" "$tree" 2>&1) || status=$?
  if [ "$status" -ne "$expected" ] || [[ "$message" != *"$text"* ]]; then
    echo "FAIL: $file including $included: exit $status (expected $expected), said: $message" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "check_modules: ${#cases[@]} cases pass"
exit "$failed"
