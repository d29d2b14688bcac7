// Measures GET /api/korvel/channels on korvel-server and on the Fastify + PostgreSQL reference in one run:
// builds the population through the service's API, gives the reference the same rows, checks that both
// answer the same records, then runs the same open-loop and closed-loop load against each.
// Usage: node bench/api/run.mjs [--korvel build/server/korvel-server] [options]; see README.md.
import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { isDeepStrictEqual, parseArgs } from 'node:util';
import pg from 'pg';
import { request } from 'undici';
import { cpuMs, startServer } from '../realtime/server_process.mjs';
import { copyPopulation } from './copy_population.mjs';
import { closedLoop, openLoop, openTarget } from './load.mjs';
import { watchMachine } from './machine.mjs';
import { buildPopulation } from './population.mjs';
import { startCluster } from './postgres_cluster.mjs';
import { formatReport } from './report.mjs';

const here = new URL('.', import.meta.url).pathname;
const PATH = '/api/korvel/channels';

const { values: options } = parseArgs({
  options: {
    korvel: { type: 'string', default: join(here, '../../build/server/korvel-server') },
    rate: { type: 'string', default: '500' },
    seconds: { type: 'string', default: '30' },
    warmup: { type: 'string', default: '5' },
    conversations: { type: 'string', default: '300' },
    messages: { type: 'string', default: '10' },
    connections: { type: 'string', default: '32' },
    concurrency: { type: 'string', default: '16' },
    'max-seconds': { type: 'string', default: '15' },
    json: { type: 'string' },
  },
});
const settings = {
  rate: Number(options.rate),
  seconds: Number(options.seconds),
  warmup: Number(options.warmup),
  conversations: Number(options.conversations),
  messagesPerConversation: Number(options.messages),
  connections: Number(options.connections),
  concurrency: Number(options.concurrency),
  maxSeconds: Number(options['max-seconds']),
};

// Everything started is stopped in reverse order, on success, failure or interruption alike.
const stops = [];
async function stopAll() {
  while (stops.length > 0)
    await stops
      .pop()()
      .catch((error) => console.error(error.message));
}
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, async () => {
    await stopAll();
    process.exit(130);
  });
}

async function fetchChannels(url, token) {
  const response = await request(`${url}${PATH}`, {
    headers: { authorization: `Bearer ${token}` },
  });
  const text = await response.body.text();
  if (response.statusCode !== 200)
    throw new Error(`${url}${PATH}: HTTP ${response.statusCode} ${text}`);
  return { records: JSON.parse(text), bytes: Buffer.byteLength(text) };
}

// Both sides must answer every person with the same records in the same order.
async function checkSameAnswers(sides, people) {
  for (const person of people) {
    const [korvel, reference] = await Promise.all(
      sides.map((side) => fetchChannels(side.url, person.token)),
    );
    const differing = korvel.records.findIndex(
      (record, n) => !isDeepStrictEqual(record, reference.records[n]),
    );
    if (differing >= 0 || korvel.records.length !== reference.records.length) {
      throw new Error(
        `the reference answers ${person.name} differently (record ${differing}):\n` +
          `korvel:    ${JSON.stringify(korvel.records[differing])}\n` +
          `reference: ${JSON.stringify(reference.records[differing])}`,
      );
    }
  }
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

async function startKorvel(folder) {
  const password = randomBytes(18).toString('base64url');
  const server = await startServer(options.korvel, [
    '--listen',
    '127.0.0.1:0',
    '--database',
    join(folder, 'korvel.db'),
    '--seed',
    'demo',
    '--demo-password',
    password,
  ]);
  stops.push(() => server.stop());
  return { server, password };
}

async function startReference(databasePath) {
  const cluster = await startCluster();
  stops.push(() => cluster.stop());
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
  stops.push(() => server.stop());
  return { server, cluster };
}

async function main() {
  const folder = mkdtempSync(join(tmpdir(), 'korvel-bench-api-'));
  stops.push(async () => rmSync(folder, { recursive: true, force: true }));

  console.error('starting korvel-server and building the population through its API…');
  const korvel = await startKorvel(folder);
  const population = await buildPopulation(korvel.server.url, korvel.password, settings);
  console.error('starting PostgreSQL and the reference…');
  const reference = await startReference(join(folder, 'korvel.db'));

  const sides = [
    { name: 'korvel', url: korvel.server.url, cpuMs: () => cpuMs(korvel.server.pid) },
    {
      name: 'reference',
      url: reference.server.url,
      cpuMs: () => cpuMs(reference.server.pid) + reference.cluster.cpuMs(),
    },
  ];
  await checkSameAnswers(sides, [population.viewer, ...population.senders]);
  const responseBytes = (await fetchChannels(sides[0].url, population.viewer.token)).bytes;
  console.error(`both sides answer the same records (${responseBytes} bytes for the viewer)`);

  const results = Object.fromEntries(sides.map((side) => [side.name, {}]));
  const phases = [
    [
      'fixedRate',
      (target) => openLoop(target, { rate: settings.rate, seconds: settings.warmup }),
      (target) => openLoop(target, { rate: settings.rate, seconds: settings.seconds }),
      settings.connections,
    ],
    [
      'maximum',
      (target) =>
        closedLoop(target, { concurrency: settings.concurrency, seconds: settings.warmup }),
      (target) =>
        closedLoop(target, { concurrency: settings.concurrency, seconds: settings.maxSeconds }),
      settings.concurrency,
    ],
  ];
  // Sides take turns phase by phase, so a change in the machine's other load falls on both.
  for (const [phase, warmUp, measure, connections] of phases) {
    for (const side of sides) {
      console.error(`${side.name}: ${phase}…`);
      const target = openTarget(side.url, PATH, population.viewer.token, connections);
      try {
        await warmUp(target);
        results[side.name][phase] = await measured(side, () => measure(target));
      } finally {
        await target.close();
      }
    }
  }

  const report = { date: new Date().toISOString(), settings, responseBytes, results };
  if (options.json) writeFileSync(options.json, `${JSON.stringify(report, null, 2)}\n`);
  console.log(formatReport(report));
}

try {
  await main();
} catch (error) {
  console.error(error);
  process.exitCode = 1;
} finally {
  await stopAll();
}
