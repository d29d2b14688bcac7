#!/usr/bin/env bash
# Makes a signed release of the desktop program for the service's --updates-dir folder: the artifact under
# its versioned name, its minisign signature, and latest.json describing it.
#
# Usage: KORVEL_RELEASE_KEY=<minisign secret key file> scripts/make-release.sh <program> <version> <updates dir> [notes]
# The key never enters the repository; minisign asks for its password when it has one.
set -euo pipefail

if [ $# -lt 3 ] || [ -z "${KORVEL_RELEASE_KEY:-}" ]; then
  echo "usage: KORVEL_RELEASE_KEY=<secret key file> $0 <program> <version> <updates dir> [notes]" >&2
  exit 2
fi
program=$1 version=$2 out=$3 notes=${4:-}
artifact="korvel-$version-linux-x86_64"

mkdir -p "$out"
cp "$program" "$out/$artifact.tmp"
minisign -S -s "$KORVEL_RELEASE_KEY" -m "$out/$artifact.tmp" -x "$out/$artifact.minisig" \
  -t "korvel $version linux-x86_64" >/dev/null
mv "$out/$artifact.tmp" "$out/$artifact"

# The description is replaced last and whole, so a client never sees it name a missing artifact.
/usr/bin/python3 - "$out" "$artifact" "$version" "$notes" <<'PY'
import base64, datetime, json, os, sys
out, artifact, version, notes = sys.argv[1:]
with open(os.path.join(out, artifact + ".minisig"), "rb") as f:
    signature = base64.b64encode(f.read()).decode()
description = {
    "version": version,
    "notes": notes,
    "pub_date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
    "platforms": {"linux-x86_64": {"url": artifact, "signature": signature}},
}
with open(os.path.join(out, "latest.json.tmp"), "w", encoding="utf-8") as f:
    json.dump(description, f, ensure_ascii=False, indent=2)
os.replace(os.path.join(out, "latest.json.tmp"), os.path.join(out, "latest.json"))
PY
echo "$out/latest.json: $version"
