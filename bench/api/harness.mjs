// What every API benchmark command shares: stopping everything it started (on success, failure or Ctrl-C),
// starting korvel-server on a database file and the reference on a copy of that file's rows, and taking
// turns between the two sides phase by phase while measuring each phase's server CPU and machine load.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import pg from 'pg';
import { cpuMs, startServer } from '../realtime/server_process.mjs';
import { copyPopulation } from './copy_population.mjs';
import { closedLoop, openLoop, openTarget } from './load.mjs';
import { watchMachine } from './machine.mjs';
import { startCluster } from './postgres_cluster.mjs';

const here = new URL('.', import.meta.url).pathname;
export const DEFAULT_KORVEL = join(here, '../../build/server/korvel-server');

// Everything started is stopped in reverse order.
const stops = [];
export function atExit(stop) {
  stops.push(stop);
}
async function stopAll() {
  while (stops.length > 0)
    await stops
      .pop()()
      .catch((error) => console.error(error.message));
}

export async function runMain(main) {
  for (const signal of ['SIGINT', 'SIGTERM']) {
    process.once(signal, async () => {
      await stopAll();
      process.exit(130);
    });
  }
  try {
    await main();
  } catch (error) {
    console.error(error);
    process.exitCode = 1;
  } finally {
    await stopAll();
  }
}

export function temporaryFolder(prefix) {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  atExit(async () => rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// korvel-server on `databasePath` with the demo organisation; started again on the same file it keeps the
// people, sessions and conversations written before.
export async function startKorvel(binary, databasePath, password) {
  const server = await startServer(binary, [
    '--listen',
    '127.0.0.1:0',
    '--database',
    databasePath,
    '--seed',
    'demo',
    '--demo-password',
    password,
  ]);
  atExit(() => server.stop());
  return server;
}

export async function startReference(databasePath) {
  const cluster = await startCluster();
  atExit(() => cluster.stop());
  const client = new pg.Client(cluster.connection);
  await client.connect();
  try {
    console.error('reference rows:', JSON.stringify(await copyPopulation(databasePath, client)));
  } finally {
    await client.end();
  }
  const server = await startServer(process.execPath, [
    join(here, 'reference_server.mjs'),
    JSON.stringify(cluster.connection),
  ]);
  atExit(() => server.stop());
  return { server, cluster };
}

export function sidesOf(korvel, reference) {
  return [
    { name: 'korvel', url: korvel.url, cpuMs: () => cpuMs(korvel.pid) },
    {
      name: 'reference',
      url: reference.server.url,
      cpuMs: () => cpuMs(reference.server.pid) + reference.cluster.cpuMs(),
    },
  ];
}

async function measured(side, phase) {
  const machine = watchMachine();
  const cpuBefore = side.cpuMs();
  const result = await phase();
  const cpu = side.cpuMs() - cpuBefore;
  const answered = result.count + result.errors;
  return {
    ...result,
    serverCpuMsPerRequest: answered > 0 ? cpu / answered : null,
    machine: machine.finish(),
  };
}

// The fixed-rate (open loop) and maximum-throughput (closed loop) phases of one endpoint, each request made
// with `token`; `describe(n)` is the n-th request ({ method, path, body? }).
export function endpointPhases(endpoint, { token, describe }, settings) {
  const target = (side, connections) => openTarget(side.url, token, connections, describe);
  return [
    {
      endpoint,
      phase: 'fixedRate',
      target: (side) => target(side, settings.connections),
      warmUp: (t) => openLoop(t, { rate: settings.rate, seconds: settings.warmup }),
      measure: (t) => openLoop(t, { rate: settings.rate, seconds: settings.seconds }),
    },
    {
      endpoint,
      phase: 'maximum',
      target: (side) => target(side, settings.concurrency),
      warmUp: (t) => closedLoop(t, { concurrency: settings.concurrency, seconds: settings.warmup }),
      measure: (t) =>
        closedLoop(t, { concurrency: settings.concurrency, seconds: settings.maxSeconds }),
    },
  ];
}

// Sides take turns phase by phase, so a change in the machine's other load falls on both.
// Results: { <side>: { <endpoint>: { <phase>: figures } } }.
export async function takeTurns(sides, phases) {
  const results = Object.fromEntries(sides.map((side) => [side.name, {}]));
  for (const { endpoint, phase, target: open, warmUp, measure } of phases) {
    for (const side of sides) {
      console.error(`${side.name}: ${endpoint} ${phase}…`);
      const target = await open(side);
      try {
        await warmUp(target);
        (results[side.name][endpoint] ??= {})[phase] = await measured(side, () => measure(target));
      } finally {
        await target.close();
      }
    }
  }
  return results;
}
