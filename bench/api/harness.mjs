// What every API benchmark command shares: stopping everything it started (on success, failure or Ctrl-C),
// starting korvel-server on a database file and the reference on a copy of that file's rows, and taking
// turns between the two sides phase by phase while measuring each phase's server CPU and machine load.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import pg from 'pg';
import { sleep } from '../realtime/clock.mjs';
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
  let interrupted = false;
  for (const signal of ['SIGINT', 'SIGTERM']) {
    process.once(signal, async () => {
      interrupted = true;
      console.error(`${signal}: stopping what the run started…`);
      await stopAll();
      process.exit(130);
    });
  }
  try {
    await main();
  } catch (error) {
    // Once interrupted, the run fails on what is being stopped under it: not worth telling.
    if (!interrupted) console.error(error);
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

// Requests a phase gave up on may still be worked on by the side; after a warm-up or a phase the run waits (a
// bounded time) until it is idle, so that leftover work does not fall on what is measured next. Resolves to
// the seconds waited, or null when the side was still busy at the bound.
const IDLE_SAMPLE_MS = 500;
const IDLE_CPU_SHARE = 0.05;
async function untilIdle(side, boundSeconds) {
  const start = Date.now();
  for (let before = side.cpuMs(); Date.now() - start < boundSeconds * 1000;) {
    await sleep(IDLE_SAMPLE_MS);
    const now = side.cpuMs();
    if (now - before < IDLE_SAMPLE_MS * IDLE_CPU_SHARE) return (Date.now() - start) / 1000;
    before = now;
  }
  return null;
}

// The fixed-rate (open loop) and maximum-throughput (closed loop) phases of one endpoint, each request made
// with `token`; `describe(n)` is the n-th request ({ method, path, body? }).
export function endpointPhases(endpoint, { token, describe }, settings) {
  const { concurrency, graceSeconds } = settings;
  const target = (side, connections) => openTarget(side.url, token, connections, describe);
  return [
    {
      endpoint,
      phase: 'fixedRate',
      target: (side) => target(side, settings.connections),
      warmUp: (t) => openLoop(t, { rate: settings.rate, seconds: settings.warmup, graceSeconds }),
      measure: (t) => openLoop(t, { rate: settings.rate, seconds: settings.seconds, graceSeconds }),
    },
    {
      endpoint,
      phase: 'maximum',
      target: (side) => target(side, concurrency),
      warmUp: (t) => closedLoop(t, { concurrency, seconds: settings.warmup, graceSeconds }),
      measure: (t) => closedLoop(t, { concurrency, seconds: settings.maxSeconds, graceSeconds }),
    },
  ];
}

// Sides take turns phase by phase, so a change in the machine's other load falls on both; `onFigures` hears
// of each side's figures as soon as its phase ends. Results: { <side>: { <endpoint>: { <phase>: figures } } }.
export async function takeTurns(sides, phases, { graceSeconds, onFigures }) {
  const results = Object.fromEntries(sides.map((side) => [side.name, {}]));
  for (const { endpoint, phase, target: open, warmUp, measure } of phases) {
    for (const side of sides) {
      console.error(`${side.name}: ${endpoint} ${phase}…`);
      const target = await open(side);
      let figures;
      try {
        await warmUp(target);
        await untilIdle(side, graceSeconds);
        figures = await measured(side, () => measure(target));
      } finally {
        await target.close();
      }
      figures.idleAfterSeconds = await untilIdle(side, graceSeconds);
      (results[side.name][endpoint] ??= {})[phase] = figures;
      onFigures({ side: side.name, endpoint, phase, figures, results });
    }
  }
  return results;
}
