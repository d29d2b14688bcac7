#!/usr/bin/env bash
# The service's module boundaries. Fails when
#  - a file of server/src/modules/<a>/ includes a header of server/src/modules/<b>/ that <b> does not list in
#    its public_headers file (one path a line, relative to the module folder; '#' starts a comment);
#  - the infrastructure (http/, storage/, realtime/, util/, config/, outbound/) includes any module.
# The headers directly in server/src/modules/ (the module kit) are open to every module.
#
# usage: scripts/check_modules.sh [<service source folder>]   (default: server/src)
set -euo pipefail
if [ $# -gt 0 ]; then
  src=$1
else
  cd "$(dirname "$0")/.."
  src=server/src
fi
failures=0

# Prints "<file>:<line>:<included path>" for each quoted include of a module header in the given files.
module_includes() {
  grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"modules/[^"]+"' "$@" 2>/dev/null |
    sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]+"modules\/([^"]+)"$/:\1/' || true
}

for layer in http storage realtime util config outbound; do
  [ -d "$src/$layer" ] || continue
  mapfile -t files < <(find "$src/$layer" -type f \( -name '*.h' -o -name '*.cpp' \))
  [ ${#files[@]} -gt 0 ] || continue
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    echo "${hit%:*}: the infrastructure must not include a module (modules/${hit##*:})" >&2
    failures=$((failures + 1))
  done < <(module_includes "${files[@]}")
done

for folder in "$src"/modules/*/; do
  module=$(basename "$folder")
  mapfile -t files < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \))
  [ ${#files[@]} -gt 0 ] || continue
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    included=${hit##*:}
    owner=${included%%/*}
    header=${included#*/}
    # A header of the kit itself, or of the module's own folder.
    [ "$owner" = "$included" ] || [ "$owner" = "$module" ] && continue
    list="$src/modules/$owner/public_headers"
    if [ ! -d "$src/modules/$owner" ]; then
      echo "${hit%:*}: includes modules/$included, which is no module's" >&2
      failures=$((failures + 1))
    elif [ ! -f "$list" ] || ! sed -e 's/#.*//' -e 's/[[:space:]]*$//' "$list" | grep -qxF "$header"; then
      echo "${hit%:*}: modules/$included is not a public header of $owner (add it to modules/$owner/public_headers)" >&2
      failures=$((failures + 1))
    fi
  done < <(module_includes "${files[@]}")
done

if [ "$failures" -gt 0 ]; then
  echo "check_modules: $failures include(s) cross a module boundary" >&2
  exit 1
fi
