// A throw-away PostgreSQL cluster for the reference: created with initdb in a temporary folder of its own,
// served only on a unix socket in that folder, stopped by the pid of the postmaster this module started, and
// its folder removed. PostgreSQL refuses to run as root, so under root the cluster runs as the `postgres`
// account (which is why the folder is not inside another private one).
import { spawn, spawnSync } from 'node:child_process';
import {
  chownSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
} from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import pg from 'pg';
import { cpuMs, reapedChildrenCpuMs } from '../realtime/server_process.mjs';
import { sleep } from '../realtime/clock.mjs';

const BIN_FOLDERS = [
  '/usr/lib/postgresql/15/bin',
  '/usr/lib/postgresql/16/bin',
  '/usr/lib/postgresql/17/bin',
];
const READY_TIMEOUT_MS = 30_000;
const SUPERUSER = 'bench';
export const DATABASE = 'bench';

function binary(name) {
  const folder = BIN_FOLDERS.find((candidate) => existsSync(join(candidate, name)));
  return folder ? join(folder, name) : name; // else from PATH
}

function serviceAccount() {
  if (process.getuid() !== 0) return {};
  const found = spawnSync('id', ['-u', 'postgres'], { encoding: 'utf8' });
  if (found.status !== 0)
    throw new Error('running as root, and there is no postgres account to run as');
  const gid = spawnSync('id', ['-g', 'postgres'], { encoding: 'utf8' });
  return { uid: Number(found.stdout), gid: Number(gid.stdout) };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The postmaster and the backends it forked: their pids are read from /proc each time, as backends come and go.
function clusterPids(postmasterPid) {
  const pids = [postmasterPid];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === postmasterPid) pids.push(Number(entry));
    } catch {
      // gone between the listing and the read
    }
  }
  return pids;
}

async function waitUntilReady(connection, server) {
  const deadline = Date.now() + READY_TIMEOUT_MS;
  for (;;) {
    if (server.exitCode !== null) throw new Error(`postgres exited with ${server.exitCode}`);
    const client = new pg.Client({ ...connection, database: 'postgres' });
    try {
      await client.connect();
      await client.end();
      return;
    } catch (error) {
      await client.end().catch(() => {});
      if (Date.now() > deadline) throw new Error(`postgres did not start: ${error.message}`);
      await sleep(100);
    }
  }
}

export async function startCluster() {
  const account = serviceAccount();
  const folder = mkdtempSync(join(tmpdir(), 'korvel-bench-postgres-'));
  const data = join(folder, 'data');
  const socketDir = join(folder, 'socket');
  mkdirSync(socketDir, { recursive: true });
  if (account.uid !== undefined) {
    chownSync(folder, account.uid, account.gid);
    chownSync(socketDir, account.uid, account.gid);
  }
  const init = spawnSync(
    binary('initdb'),
    ['-D', data, '-U', SUPERUSER, '-A', 'trust', '-E', 'UTF8', '--locale=C', '--no-sync'],
    { ...account, encoding: 'utf8' },
  );
  if (init.status !== 0) throw new Error(`initdb failed: ${init.stderr || init.error}`);

  const port = await freePort();
  // Durability settings only speed up loading the population; the measured requests only read. The buffer
  // cache holds the data, as a server's would be sized on a machine of this memory: a search reads the heap
  // pages of every message its words hit, and should not copy them in from the kernel's cache each time. No
  // parallel workers: with requests arriving concurrently on two cores they add no throughput, and each is a
  // new process whose start (catalogs, the unaccent dictionary, the buffers' page tables) costs more than
  // the share of a scan it takes over.
  const server = spawn(
    binary('postgres'),
    [
      '-D',
      data,
      '-p',
      String(port),
      '-k',
      socketDir,
      '-c',
      'listen_addresses=',
      '-c',
      'fsync=off',
      '-c',
      'synchronous_commit=off',
      '-c',
      'full_page_writes=off',
      '-c',
      'shared_buffers=1GB',
      '-c',
      'max_parallel_workers_per_gather=0',
    ],
    { ...account, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let log = '';
  server.stderr.on('data', (chunk) => {
    log = (log + chunk).slice(-4000);
  });
  const connection = { host: socketDir, port, user: SUPERUSER };
  try {
    await waitUntilReady(connection, server);
  } catch (error) {
    server.kill('SIGINT');
    rmSync(folder, { recursive: true, force: true });
    throw new Error(`${error.message}\n${log}`);
  }
  const admin = new pg.Client({ ...connection, database: 'postgres' });
  await admin.connect();
  await admin.query(`CREATE DATABASE ${DATABASE}`);
  await admin.end();

  return {
    connection: { ...connection, database: DATABASE },
    pid: server.pid,
    // Backends come and go: once ended, their CPU time is the postmaster's, as its waited-for children's.
    cpuMs: () =>
      safely(reapedChildrenCpuMs, server.pid) +
      clusterPids(server.pid).reduce((sum, pid) => sum + safely(cpuMs, pid), 0),
    async stop() {
      if (server.exitCode === null && server.signalCode === null) {
        const exited = new Promise((resolve) => server.once('exit', resolve));
        server.kill('SIGINT'); // fast shutdown: ends the backends, then the postmaster
        await exited;
      }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// A process that has ended in the meantime counts nothing.
function safely(read, pid) {
  try {
    return read(pid);
  } catch {
    return 0;
  }
}
