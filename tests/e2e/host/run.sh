#!/usr/bin/env bash
# End-to-end test of the desktop host: the real program and the real service on a throw-away desktop
# (Xvfb + openbox, a private session bus, an unlocked throw-away keyring), driven over remote debugging.
#
# Usage: tests/e2e/host/run.sh <korvel binary> <korvel-server binary> <service port> [node test options...]
# With KORVEL_E2E_RUN set to a node script, that script runs on the same desktop instead of the tests.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 <korvel> <korvel-server> <port> [node test options...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)

# Second stage, inside xvfb-run and dbus-run-session (set up by the first stage below).
if [ "${KORVEL_E2E_STAGE:-}" = "session" ]; then
  korvel=$1 server=$2 port=$3
  pids=()
  cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  }
  trap cleanup EXIT

  # The daemon reads the new keyring's password on stdin and stays in the foreground so its PID is ours.
  printf 'korvel-e2e' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$KORVEL_E2E_WORK/keyring.log" 2>&1 &
  pids+=($!)
  openbox >"$KORVEL_E2E_WORK/openbox.log" 2>&1 &
  pids+=($!)
  # The tray host; /usr/bin/python3 is the one with the D-Bus bindings.
  /usr/bin/python3 "$here/fake_desktop.py" serve "$KORVEL_E2E_WORK/desktop.log" >"$KORVEL_E2E_WORK/desktop.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    grep -q '"event": "ready"' "$KORVEL_E2E_WORK/desktop.log" 2>/dev/null && break
    sleep 0.1
  done

  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  mkdir -p "$KORVEL_E2E_WORK/updates"
  "$server" --listen "127.0.0.1:$port" --database "$KORVEL_E2E_WORK/service.db" --seed demo \
    --updates-dir "$KORVEL_E2E_WORK/updates" \
    --demo-password "$password" >"$KORVEL_E2E_WORK/service.out" 2>"$KORVEL_E2E_WORK/service.err" &
  pids+=($!)
  for _ in $(seq 1 200); do
    grep -q '^korvel-server listening on ' "$KORVEL_E2E_WORK/service.out" && break
    kill -0 "${pids[-1]}" 2>/dev/null || { cat "$KORVEL_E2E_WORK/service.err" >&2; exit 1; }
    sleep 0.1
  done
  grep -q '^korvel-server listening on ' "$KORVEL_E2E_WORK/service.out" || { echo "service did not start" >&2; exit 1; }

  # Wait until the keyring owns the Secret Service name, or the first vault write would find nobody.
  for _ in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.1
  done

  export KORVEL_BIN="$korvel" KORVEL_DEMO_PASSWORD="$password"
  if [ -n "${KORVEL_E2E_RUN:-}" ]; then
    node "$KORVEL_E2E_RUN" "${@:4}"
  else
    node --test --test-concurrency=1 "${@:4}" "$here"/*.test.mjs
  fi
  exit $?
fi

korvel=$(realpath "$1")
server=$(realpath "$2")
port=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-host-e2e.XXXXXX")
keep_logs() { echo "logs kept in $work" >&2; }
trap 'status=$?; if [ $status -eq 0 ]; then rm -rf "$work"; else keep_logs; fi; exit $status' EXIT

# A throw-away home: the keyring, the settings file and the web view's storage all land in it.
mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/home/.cache" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime" KORVEL_E2E_WORK="$work"
unset DBUS_SESSION_BUS_ADDRESS

KORVEL_E2E_STAGE=session xvfb-run -a -s "-screen 0 1600x1000x24" \
  dbus-run-session -- "$here/run.sh" "$korvel" "$server" "$port" "${@:4}"
