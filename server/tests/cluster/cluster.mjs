// A two-node cluster on this machine for tests: a throw-away PostgreSQL cluster, Redis, two korvel-server
// nodes and HAProxy with the deployment's configuration in front. Everything listens on 127.0.0.1 and stops
// with `stop()`.
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startRedis } from '../realtime/redis_process.mjs';
import { DEMO_PASSWORD, startServer } from '../realtime/server_process.mjs';
import { startBalancer } from './balancer.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
// Runs a function of scripts/lib/postgres.sh on `folder`; answers what the script printed.
const postgres = (script, folder) =>
  execFileSync(
    'bash',
    ['-c', `. "${ROOT}/scripts/lib/postgres.sh" && ${script}`, 'postgres', folder],
    {
      encoding: 'utf8',
    },
  );

// `lease`: the nodes' lease in milliseconds (short, so that a killed node is noticed within a test).
export async function startCluster({ lease = 1500 } = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'korvel-cluster-'));
  // Run as root, the database server runs as its own account, which must reach its folder inside this one.
  chmodSync(folder, 0o755);
  const stops = [];
  const stop = async () => {
    for (const step of stops.reverse()) await step();
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    const pg = join(folder, 'pg');
    const pgPort = postgres('pg_start "$1" && echo "$PG_PORT"', pg).trim();
    stops.push(() => postgres('pg_stop "$1"', pg));
    const database = `postgresql://postgres@127.0.0.1:${pgPort}/postgres`;

    const redis = await startRedis();
    stops.push(() => redis.stop());
    // The nodes' files (attachments, outbox, keys) in the throw-away folder, shared as in a deployment.
    const shared = [
      '--redis',
      redis.address,
      '--node-lease',
      String(lease),
      '--data-dir',
      join(folder, 'files'),
    ];
    const nodes = {};
    // One node seeds the demo organisation; the other starts once the schema and the people are there.
    nodes.a = await startServer(
      ['--node-name', 'a', '--seed', 'demo', '--demo-password', DEMO_PASSWORD, ...shared],
      { database },
    );
    stops.push(() => nodes.a.stop());
    nodes.b = await startServer(['--node-name', 'b', ...shared], { database });
    stops.push(() => nodes.b.stop());

    const balancer = await startBalancer(folder, nodes);
    stops.push(() => balancer.stop());
    return { url: balancer.url, nodes, stop };
  } catch (failure) {
    await stop();
    throw failure;
  }
}

export { DEMO_PASSWORD };
