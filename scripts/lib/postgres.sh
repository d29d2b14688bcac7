# Functions for a PostgreSQL cluster of our own under a folder, on a free port of 127.0.0.1, run by this user
# (or by the package's own account when this is root: the server refuses to run as root). Sourced by scripts.

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)

pg_as_server() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# pg_start <folder> [durable]: makes the cluster when the folder has none, starts it and sets PG_PORT.
# Without "durable", writes are not flushed to disk (a throw-away cluster for tests).
pg_start() {
  local folder=$1 durable=${2:-}
  [ -x "$pg_bin/initdb" ] || { echo "PostgreSQL's server programs are not installed" >&2; return 1; }
  mkdir -p "$folder"
  [ "$(id -u)" = 0 ] && chown postgres "$folder"
  if [ ! -f "$folder/data/PG_VERSION" ]; then
    pg_as_server "$pg_bin/initdb" -D "$folder/data" -A trust -U postgres -E UTF8 --no-sync >"$folder/initdb.log" 2>&1 ||
      { cat "$folder/initdb.log" >&2; return 1; }
  fi
  local flush="-c fsync=off"
  [ -n "$durable" ] && flush=""
  PG_PORT=$(free_port)
  pg_as_server "$pg_bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
    -o "-p $PG_PORT -k $folder -c listen_addresses=127.0.0.1 $flush -c max_connections=200" start >/dev/null ||
    { cat "$folder/server.log" >&2; return 1; }
}

# pg_stop <folder>
pg_stop() { pg_as_server "$pg_bin/pg_ctl" -D "$1/data" -m fast stop >/dev/null 2>&1 || true; }
