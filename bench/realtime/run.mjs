// Runs the realtime benchmark against the generator's own ceiling (echo_server.mjs), the npm socket.io
// reference (reference_server.mjs) and korvel-server, one after the other on one population, and prints the
// figures side by side. Usage: node run.mjs --korvel build/server/korvel-server [options]; see README.md.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { sleep } from './clock.mjs';
import { makePopulation, savePopulation, socketsPerPerson } from './population.mjs';
import {
  SETTLE_MS,
  all,
  burst,
  connectAndSubscribe,
  connectSender,
  presenceSettled,
  progress,
  steadyLatency,
  untilQuiet,
} from './phases.mjs';
import { cpuMs, residentBytes, startServer } from './server_process.mjs';
import { prepareKorvelDatabase } from './setup_korvel.mjs';
import { formatReport } from './report.mjs';
import { DEFAULT_NATIVE_WORKER, workerStarter } from './generator.mjs';

const { values: options } = parseArgs({
  options: {
    korvel: { type: 'string' },
    targets: { type: 'string', default: 'echo,socket.io,korvel' },
    connections: { type: 'string', default: '5000' },
    people: { type: 'string' }, // default: one person per connection
    room: { type: 'string', default: '1000' },
    burst: { type: 'string', default: '200' },
    rate: { type: 'string', default: '20' },
    'latency-seconds': { type: 'string', default: '10' },
    workers: { type: 'string', default: '2' },
    generator: { type: 'string', default: 'native' },
    'native-worker': { type: 'string', default: DEFAULT_NATIVE_WORKER },
    json: { type: 'string' },
  },
});
const settings = {
  connections: Number(options.connections),
  people: Number(options.people ?? options.connections),
  roomSize: Number(options.room),
  burst: Number(options.burst),
  rate: Number(options.rate),
  latencySeconds: Number(options['latency-seconds']),
  workers: Number(options.workers),
};
const startWorkers = workerStarter(options.generator, options['native-worker'], settings.workers);
const here = new URL('.', import.meta.url).pathname;

function launchers(folder, population) {
  const populationFile = join(folder, 'population.json');
  savePopulation(populationFile, population);
  return {
    echo: () => startServer(process.execPath, [join(here, 'echo_server.mjs'), populationFile]),
    'socket.io': () =>
      startServer(process.execPath, [join(here, 'reference_server.mjs'), populationFile]),
    korvel: async () => {
      if (!options.korvel) throw new Error('--korvel must name the korvel-server binary');
      const database = join(folder, 'korvel.db');
      rmSync(database, { force: true });
      await prepareKorvelDatabase(options.korvel, database, population);
      return startServer(options.korvel, [
        ...['--listen', '127.0.0.1:0', '--database', database],
        // a benchmark setting: each person of the population opens this many sockets
        ...['--max-sockets-per-person', String(settings.maxSocketsPerPerson)],
      ]);
    },
  };
}

const running = new Set();
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, async () => {
    await Promise.all([...running].map((server) => server.stop()));
    process.exit(1);
  });
}

async function measure(name, launch) {
  const server = await launch();
  running.add(server);
  const serverCpuMs = () => cpuMs(server.pid);
  const loadBefore = loadavg()[0];
  const workers = startWorkers();
  try {
    await sleep(SETTLE_MS);
    const baseline = residentBytes(server.pid);
    let sender = await connectSender(server.url, population);
    // A sender the server dropped during an earlier phase comes back, so later phases still measure.
    const senderFor = async (phase) => {
      if (sender.connected) return sender;
      progress(`reconnecting the sender for the ${phase}`);
      sender = await connectSender(server.url, population);
      return sender;
    };
    progress('connecting and subscribing');
    const connect = await connectAndSubscribe(workers, sender, population, server.url);
    progress(`done: ${JSON.stringify(connect)}`);
    const presence = await presenceSettled(workers);
    progress(`presence announcements: ${JSON.stringify(presence)}`);
    await untilQuiet(serverCpuMs);
    await sleep(SETTLE_MS);
    const idleBytesPerConnection = (residentBytes(server.pid) - baseline) / settings.connections;
    progress('burst');
    const burstResult = await burst(workers, await senderFor('burst'), settings, serverCpuMs);
    await untilQuiet(serverCpuMs);
    progress('steady rate');
    const latency = await steadyLatency(workers, await senderFor('steady rate'), settings);
    sender.disconnect();
    return {
      name,
      loadBefore,
      connect,
      presence,
      idleBytesPerConnection,
      burst: burstResult,
      latency,
    };
  } finally {
    // A worker that died has failed its requests already; the server must still be stopped.
    await all(workers, 'close').catch((error) => progress(error.message));
    await server.stop();
    running.delete(server);
  }
}

const population = makePopulation({
  connections: settings.connections,
  roomSize: settings.roomSize,
  people: settings.people,
});
settings.maxSocketsPerPerson = socketsPerPerson(population);
const folder = mkdtempSync(join(tmpdir(), 'korvel-bench-'));
try {
  const launch = launchers(folder, population);
  const results = [];
  for (const name of options.targets.split(',')) {
    process.stderr.write(`measuring ${name}...\n`);
    const result = await measure(name, launch[name]);
    progress(`result: ${JSON.stringify(result)}`);
    results.push(result);
  }
  if (options.json) writeFileSync(options.json, JSON.stringify({ settings, results }, null, 2));
  console.log(formatReport(settings, results));
} finally {
  rmSync(folder, { recursive: true, force: true });
}
