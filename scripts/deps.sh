#!/usr/bin/env bash
# Installs every system package and npm dependency the project needs. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev curl ca-certificates ccache
  # service
  libboost-dev libboost-system-dev nlohmann-json3-dev libsqlite3-dev libsodium-dev libspdlog-dev
  libcli11-dev libhiredis-dev libgtest-dev libgmock-dev redis-server libssl-dev
  # the balancer of the two-node cluster (make run-cluster and its failure test)
  haproxy
  # the TURN server for calls across networks (make run-turn, and the credential test)
  coturn
  # PostgreSQL: the client library, and the server for the store tests' throw-away clusters
  libpq-dev postgresql
  # outgoing mail and the second factor's QR codes
  libcurl4-openssl-dev libqrencode-dev
  # desktop host
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin qtkeychain-qt6-dev
  libbrotli-dev brotli libx11-dev libxss-dev
  # signs releases, and the update tests' own
  minisign
  # browsers and a headless desktop for the end-to-end tests
  chromium chromium-headless-shell xvfb xauth openbox dbus dbus-x11 gnome-keyring libsecret-tools
  # input injection (idle time) and the fake desktop services on the session bus
  xdotool python3-dbus python3-gi
  # UI tooling
  nodejs npm
  # the realtime benchmark writes its population into a service database
  sqlite3
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # node and npm usually come with the machine; only install them from Debian when absent
  if command -v node >/dev/null && command -v npm >/dev/null; then
    filtered=()
    for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
    missing=("${filtered[@]}")
  fi
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "==> apt-get install ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The lock file's packages need Node 20.19 or newer; Debian 12's own nodejs package is 18.
node_ok() {
  local version major minor
  version=$(node --version 2>/dev/null | tr -d v) || return 1
  IFS=. read -r major minor _ <<< "$version"
  [ "$major" -gt 20 ] || { [ "$major" -eq 20 ] && [ "$minor" -ge 19 ]; }
}
if ! node_ok; then
  echo "Korvel needs Node.js 20.19 or newer; this machine has $(node --version 2>/dev/null || echo none)." >&2
  echo "Install a current Node.js (for example from the NodeSource packages, or with nvm), make sure 'node'" >&2
  echo "and 'npm' on the PATH are that version, and run this command again." >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install
stamp=node_modules/.korvel-lock.sha
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  echo "==> npm ci"
  npm ci --no-audit --no-fund
  echo "$want" > "$stamp"
fi
