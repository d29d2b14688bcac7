#!/usr/bin/env bash
# A TURN server on this machine, so calls get through networks that block direct media: it takes the
# time-limited credentials the service hands to call windows (shared-secret authentication), with the same
# secret as the service. The secret goes to the server in a configuration file only this user can read,
# never on its command line.
#
#   KORVEL_TURN_SECRET   the shared secret (required; the service's --turn-secret)
#   KORVEL_TURN_LISTEN   address to listen on (default 127.0.0.1)
#   KORVEL_TURN_PORT     port (default 3478, UDP and TCP)
#   KORVEL_TURN_EXTERNAL the public address to announce, when the machine sits behind NAT
set -euo pipefail
if [ -z "${KORVEL_TURN_SECRET:-}" ]; then
  echo "KORVEL_TURN_SECRET must hold the secret shared with the service (--turn-secret); there is no built-in one." >&2
  exit 1
fi
listen="${KORVEL_TURN_LISTEN:-127.0.0.1}"
port="${KORVEL_TURN_PORT:-3478}"
config=$(mktemp)
trap 'rm -f "$config"' EXIT
chmod 600 "$config"
{
  echo "listening-ip=$listen"
  echo "listening-port=$port"
  echo "use-auth-secret"
  echo "static-auth-secret=$KORVEL_TURN_SECRET"
  echo "realm=korvel"
  echo "fingerprint"
  echo "no-cli"
  echo "no-tls"
  echo "no-dtls"
  echo "min-port=49160"
  echo "max-port=49400"
  [ -z "${KORVEL_TURN_EXTERNAL:-}" ] || echo "external-ip=$KORVEL_TURN_EXTERNAL"
  [ "$listen" != 127.0.0.1 ] || echo "allow-loopback-peers"
} > "$config"
echo "TURN em $listen:$port. Inicie o serviço com --turn-url turn:${KORVEL_TURN_EXTERNAL:-$listen}:$port e o mesmo KORVEL_TURN_SECRET."
turnserver -c "$config" --log-file stdout --simple-log &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$config"' EXIT INT TERM
wait "$pid"
