#!/usr/bin/env bash
# Runs the service as a small cluster on this machine: PostgreSQL for the data, Redis for realtime fan-out
# and the shared connection counts, two korvel-server nodes, and HAProxy in front of them on KORVEL_LISTEN.
# The web UI works through the balancer exactly as through one node. Ctrl+C stops everything.
#
# Sessions of the realtime channel stay on their node: each node starts its session ids with its name, and the
# balancer sends a request carrying a session id to that node (long-polling needs it; a WebSocket is one
# connection anyway). New connections are spread over the nodes that answer.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
. scripts/lib/postgres.sh
DATA="$ROOT/.data/cluster"
LISTEN="${KORVEL_LISTEN:-127.0.0.1:8080}"
mkdir -p "$DATA/files" "$DATA/logs"
# Others may pass through (not list): run as root, the database server runs as its own account.
chmod 711 "$ROOT/.data" "$DATA"

. scripts/lib/demo_password.sh
use_demo_password "$ROOT/.data"

pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pg_stop "$DATA/pg"
}
trap stop_all EXIT

pg_start "$DATA/pg" durable
database="postgresql://postgres@127.0.0.1:$PG_PORT/korvel"
psql -h 127.0.0.1 -p "$PG_PORT" -U postgres -tAc "SELECT 1 FROM pg_database WHERE datname = 'korvel'" | grep -q 1 ||
  createdb -h 127.0.0.1 -p "$PG_PORT" -U postgres korvel

redis_port=$(free_port)
redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no > "$DATA/logs/redis.log" &
pids+=($!)

# start_node <name> <port> [extra options]: waits for the line saying where it listens.
start_node() {
  local name=$1 port=$2 out="$DATA/logs/node-$1.out"
  : > "$out"
  "${KORVEL_SERVER_BIN:-$ROOT/build/server/korvel-server}" --listen "127.0.0.1:$port" --database "$database" --node-name "$name" \
    --redis "127.0.0.1:$redis_port" --data-dir "$DATA/files" --web-root "$ROOT/ui/dist" \
    --public-url "http://$LISTEN" "${@:3}" > "$out" 2> "$DATA/logs/node-$name.err" &
  pids+=($!)
  for _ in $(seq 150); do
    grep -q '^korvel-server listening on ' "$out" && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || { cat "$DATA/logs/node-$name.err" >&2; return 1; }
    sleep 0.2
  done
  echo "o nó $name não respondeu a tempo" >&2
  return 1
}

port_a=$(free_port)
port_b=$(free_port)
# One node seeds the demo organisation; the other starts once the schema and the people are there.
start_node a "$port_a" --seed demo
start_node b "$port_b"

sed -e "s/@LISTEN@/$LISTEN/g" -e "s/@NODE_A@/127.0.0.1:$port_a/g" -e "s/@NODE_B@/127.0.0.1:$port_b/g" \
  "$ROOT/deploy/haproxy.cfg" > "$DATA/haproxy.cfg"
haproxy -W -db -f "$DATA/haproxy.cfg" > "$DATA/logs/haproxy.log" 2>&1 &
pids+=($!)

echo "Korvel em cluster: http://$LISTEN/ (nós a: $port_a, b: $port_b; PostgreSQL: $PG_PORT; Redis: $redis_port)."
echo "Registros em $DATA/logs. Ctrl+C encerra."
wait -n "${pids[@]}"
