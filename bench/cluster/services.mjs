// The pieces of a cluster on this machine, all on 127.0.0.1: Redis and HAProxy with the deployment's
// configuration (started as the cluster tests start them), korvel-server nodes, and a throw-away PostgreSQL
// cluster made by scripts/lib/postgres.sh. Each answers a resource with `pid` and `stop()` (see
// resources.mjs); every wait for a start is bounded.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startBalancer } from '../../server/tests/cluster/balancer.mjs';
import { startRedis } from '../../server/tests/realtime/redis_process.mjs';
import { startServer } from '../realtime/server_process.mjs';

const ROOT = new URL('../..', import.meta.url).pathname;
const POSTGRES_TIMEOUT_MS = 90_000;

// One korvel-server node on a free port; `options` are added to its command line.
export function startNode(binary, database, options = []) {
  return startServer(binary, ['--listen', '127.0.0.1:0', '--database', database, ...options]);
}

// Runs a function of scripts/lib/postgres.sh on `folder`; answers what it printed.
function postgresScript(script, folder) {
  return execFileSync(
    'bash',
    ['-c', `. "${ROOT}/scripts/lib/postgres.sh" && ${script}`, 'postgres', folder],
    { encoding: 'utf8', timeout: POSTGRES_TIMEOUT_MS },
  ).trim();
}

// A throw-away PostgreSQL cluster in `folder` (which others must be able to pass through: run as root, the
// server runs as its own account) with an empty database `korvel`. `database` is its address for the
// service; `psql(sql)` runs statements in it, stops at the first error and answers what they printed.
export function startPostgres(folder) {
  const port = Number(postgresScript('pg_start "$1" && echo "$PG_PORT"', folder));
  const pid = Number(readFileSync(join(folder, 'data', 'postmaster.pid'), 'utf8').split('\n')[0]);
  const psql = (sql, database = 'korvel') =>
    execFileSync(
      'psql',
      ['-h', '127.0.0.1', '-p', String(port), '-U', 'postgres', '-d', database, '-qtAX'],
      {
        input: `\\set ON_ERROR_STOP on\n${sql}`,
        encoding: 'utf8',
        stdio: ['pipe', 'pipe', 'pipe'],
        timeout: POSTGRES_TIMEOUT_MS,
      },
    ).trim();
  const resource = {
    pid,
    database: `postgresql://postgres@127.0.0.1:${port}/korvel`,
    psql,
    // pg_ctl's fast shutdown, sent to the postmaster of this folder, which this run started
    stop: async () => postgresScript('pg_stop "$1"', folder),
  };
  try {
    psql('CREATE DATABASE korvel;', 'postgres');
  } catch (error) {
    postgresScript('pg_stop "$1"', folder);
    throw error;
  }
  return resource;
}

export { startBalancer, startRedis };
