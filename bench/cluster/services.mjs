// The pieces of a cluster on this machine, all on 127.0.0.1: Redis, korvel-server nodes, HAProxy with the
// deployment's configuration, and a throw-away PostgreSQL cluster made by scripts/lib/postgres.sh. Each
// answers a resource with `pid` and `stop()` (see resources.mjs); every wait for a start is bounded.
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { freePort } from '../../server/tests/realtime/redis_process.mjs';
import { sleep } from '../realtime/clock.mjs';
import { startServer } from '../realtime/server_process.mjs';

const ROOT = new URL('../..', import.meta.url).pathname;
const START_TIMEOUT_MS = 15_000;
const POSTGRES_TIMEOUT_MS = 90_000;

function exitOf(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else child.once('exit', resolve);
  });
}

function childResource(child) {
  return {
    pid: child.pid,
    async stop() {
      const exited = exitOf(child);
      child.kill('SIGTERM');
      await exited;
    },
  };
}

export async function startRedis() {
  const port = await freePort();
  const child = spawn(
    'redis-server',
    ['--port', String(port), '--bind', '127.0.0.1', '--save', '', '--appendonly', 'no'],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  const resource = { ...childResource(child), address: `127.0.0.1:${port}` };
  await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('redis-server did not start'));
    }, START_TIMEOUT_MS);
    child.stdout.on('data', (chunk) => {
      seen = (seen + chunk).slice(-1000);
      if (seen.includes('Ready to accept connections')) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`redis-server exited with ${code}`));
    });
  });
  child.stdout.resume();
  return resource;
}

// One korvel-server node on a free port; `options` are added to its command line.
export function startNode(binary, database, options = []) {
  return startServer(binary, ['--listen', '127.0.0.1:0', '--database', database, ...options]);
}

// HAProxy in front of nodes `a` and `b` with deploy/haproxy.cfg, its addresses filled in as the cluster
// scripts do; ready once it answers a request for a node (401 without a session).
export async function startBalancer(folder, nodes) {
  const port = await freePort();
  const config = readFileSync(join(ROOT, 'deploy', 'haproxy.cfg'), 'utf8')
    .replace('@LISTEN@', `127.0.0.1:${port}`)
    .replaceAll('@NODE_A@', new URL(nodes.a.url).host)
    .replaceAll('@NODE_B@', new URL(nodes.b.url).host);
  const file = join(folder, 'haproxy.cfg');
  writeFileSync(file, config);
  const child = spawn('haproxy', ['-db', '-f', file], { stdio: ['ignore', 'ignore', 'inherit'] });
  const resource = { ...childResource(child), url: `http://127.0.0.1:${port}` };
  const deadline = Date.now() + START_TIMEOUT_MS;
  for (;;) {
    try {
      if ((await fetch(`${resource.url}/api/korvel/me`)).status === 401) return resource;
    } catch {
      // not listening yet
    }
    if (child.exitCode !== null || Date.now() > deadline) {
      await resource.stop();
      throw new Error('haproxy did not start');
    }
    await sleep(100);
  }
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
