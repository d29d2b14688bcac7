#!/usr/bin/env bash
# Runs Korvel on this machine: the organisation service on SQLite with the demo organisation, and the desktop
# host when there is a display (otherwise the web UI, served by the service, for a browser).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
DATA="$ROOT/.data"
LISTEN="${KORVEL_LISTEN:-127.0.0.1:8080}"
mkdir -p "$DATA"; chmod 700 "$DATA"

. scripts/lib/demo_password.sh
use_demo_password "$DATA"

# The service says on its first line where it listens; waiting for that line (not for anything answering on
# the port) makes sure it is this service that answers, and not another program already holding the port.
out="$DATA/server.out"
: > "$out"
"$ROOT/build/server/korvel-server" --listen "$LISTEN" --database "$DATA/korvel.db" --web-root "$ROOT/ui/dist" \
  --seed demo > "$out" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT

for _ in $(seq 150); do
  grep -q '^korvel-server listening on ' "$out" && break
  kill -0 "$server_pid" 2>/dev/null || { echo "o serviço não iniciou (veja as mensagens acima)" >&2; exit 1; }
  sleep 0.2
done
grep -q '^korvel-server listening on ' "$out" || { echo "o serviço não respondeu a tempo" >&2; exit 1; }

echo "Contas de demonstração: admin@demo.korvel.test e as demais do README (senha: KORVEL_DEMO_PASSWORD ou $DATA/demo-password)."
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # Chromium refuses its sandbox as root.
  [ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
  "$ROOT/build/host/korvel"
else
  echo "Sem tela disponível: abra http://$LISTEN/ num navegador. Ctrl+C encerra."
  wait "$server_pid"
fi
