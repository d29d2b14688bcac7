// Runs the realtime benchmark against the generator's own ceiling (echo_server.mjs), the npm socket.io
// reference (reference_server.mjs) and korvel-server, one after the other on one population, and prints the
// figures side by side. Usage: node run.mjs --korvel build/server/korvel-server [options]; see README.md.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { io } from 'socket.io-client';
import { nowMs, sleep } from './clock.mjs';
import {
  CROWD_CONVERSATION,
  ROOM_CONVERSATION,
  conversationsOf,
  makePopulation,
  savePopulation,
} from './population.mjs';
import { cpuMs, residentBytes, startServer } from './server_process.mjs';
import { prepareKorvelDatabase } from './setup_korvel.mjs';
import { formatReport } from './report.mjs';
import { DEFAULT_NATIVE_WORKER, workerStarter } from './generator.mjs';

const { values: options } = parseArgs({
  options: {
    korvel: { type: 'string' },
    targets: { type: 'string', default: 'echo,socket.io,korvel' },
    connections: { type: 'string', default: '5000' },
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
  roomSize: Number(options.room),
  burst: Number(options.burst),
  rate: Number(options.rate),
  latencySeconds: Number(options['latency-seconds']),
  workers: Number(options.workers),
};
const startWorkers = workerStarter(options.generator, options['native-worker'], settings.workers);
const PHASE_DEADLINE_MS = 60_000;
const PROBE_INTERVAL_MS = 50;
const SETTLE_MS = 2_000;
// The crowd's presence announcements (one per person to every socket) may take minutes to reach a large
// crowd hosted by one generator; later phases wait for them to stop, up to this long.
const PRESENCE_DEADLINE_MS = 300_000;
const QUIET_SAMPLE_MS = 500;
const QUIET_CPU_SHARE = 0.05;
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
      return startServer(options.korvel, ['--listen', '127.0.0.1:0', '--database', database]);
    },
  };
}

const all = (workers, type, args) => Promise.all(workers.map((w) => w.request(type, args)));

async function generatorCpuMs(workers) {
  const usages = await all(workers, 'cpu');
  const own = process.cpuUsage();
  return [...usages, own].reduce((sum, { user, system }) => sum + (user + system) / 1000, 0);
}

function connectSender(url, population) {
  const socket = io(url, {
    forceNew: true,
    reconnection: false,
    transports: ['websocket'],
    auth: { token: population.sender.token },
  });
  return new Promise((resolve, reject) => {
    socket.on('disconnect', (reason) => progress(`the sender was disconnected: ${reason}`));
    socket.once('connect', () => {
      for (const id of conversationsOf(population, population.sender.id))
        socket.emit('korvel:subscribe', id);
      resolve(socket);
    });
    socket.once('connect_error', reject);
  });
}

// Everyone connects at once; the sender then repeats a typing signal to the crowd's conversation until every
// socket has received one, which shows its subscription is in place.
async function connectAndSubscribe(workers, sender, population, server) {
  const shares = workers.map(() => []);
  population.subscribers.forEach((user, index) => {
    shares[index % workers.length].push({
      token: user.token,
      conversations: conversationsOf(population, user.id),
    });
  });
  const started = nowMs();
  const connected = await Promise.all(
    workers.map((worker, index) =>
      worker.request('connect', { url: server.url, users: shares[index] }),
    ),
  );
  const allConnectedMs = Math.max(...connected.map((c) => c.connectedAt)) - started;
  const failed = connected.reduce((sum, c) => sum + c.failed, 0);
  const probes = setInterval(
    () => sender.emit('korvel:typing', CROWD_CONVERSATION),
    PROBE_INTERVAL_MS,
  );
  const reached = await all(workers, 'await', {
    conversationId: CROWD_CONVERSATION,
    count: 1,
    deadlineMs: started + PHASE_DEADLINE_MS,
  });
  clearInterval(probes);
  const everyoneReached = reached.every((r) => r.lastFirstAt !== null && r.complete === r.sockets);
  return {
    failed,
    allConnectedMs,
    subscribedMs: everyoneReached ? Math.max(...reached.map((r) => r.lastFirstAt)) - started : null,
  };
}

async function burst(workers, sender, server) {
  await all(workers, 'reset');
  const cpuBefore = { server: cpuMs(server.pid), generator: await generatorCpuMs(workers) };
  const sent = nowMs();
  for (let k = 0; k < settings.burst; k += 1) sender.emit('korvel:typing', ROOM_CONVERSATION);
  const results = await all(workers, 'await', {
    conversationId: ROOM_CONVERSATION,
    count: settings.burst,
    deadlineMs: sent + PHASE_DEADLINE_MS,
  });
  const deliveries = results.reduce((sum, r) => sum + r.deliveries, 0);
  progress(`dropped subscriber sockets so far: ${results.reduce((sum, r) => sum + r.dropped, 0)}`);
  const lastAt = Math.max(...results.map((r) => r.lastAt ?? sent));
  const seconds = (lastAt - sent) / 1000;
  return {
    expected: settings.burst * settings.roomSize,
    deliveries,
    seconds,
    perSecond: deliveries > 0 ? deliveries / seconds : null,
    serverCpuMs: cpuMs(server.pid) - cpuBefore.server,
    generatorCpuMs: (await generatorCpuMs(workers)) - cpuBefore.generator,
  };
}

function percentile(sorted, fraction) {
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
}

async function steadyLatency(workers, sender) {
  await all(workers, 'reset');
  const count = settings.rate * settings.latencySeconds;
  const intervalMs = 1000 / settings.rate;
  const start = nowMs();
  const sendTimes = [];
  for (let k = 0; k < count; k += 1) {
    await sleep(Math.max(0, start + k * intervalMs - nowMs()));
    sendTimes.push(nowMs());
    sender.emit('korvel:typing', ROOM_CONVERSATION);
  }
  await all(workers, 'await', {
    conversationId: ROOM_CONVERSATION,
    count,
    deadlineMs: nowMs() + PHASE_DEADLINE_MS,
  });
  const answers = await all(workers, 'latencies', { conversationId: ROOM_CONVERSATION, sendTimes });
  const latencies = answers.flatMap((a) => a.latencies).sort((a, b) => a - b);
  return {
    samples: latencies.length,
    missing: answers.reduce((sum, a) => sum + a.missing, 0),
    p50: percentile(latencies, 0.5),
    p99: percentile(latencies, 0.99),
    max: latencies.at(-1),
  };
}

// Waits (bounded) until the crowd has stopped receiving presence announcements; answers how many it got.
async function presenceSettled(workers) {
  const deadline = nowMs() + PRESENCE_DEADLINE_MS;
  let received = -1;
  for (;;) {
    const counts = await all(workers, 'presence');
    const now = counts.reduce((sum, count) => sum + count.received, 0);
    if (now === received || nowMs() > deadline) return { received: now, settled: now === received };
    received = now;
    await sleep(SETTLE_MS);
  }
}

// Waits (bounded) until the server has stopped working off an earlier phase, so phases do not overlap.
async function untilQuiet(server) {
  const deadline = nowMs() + PHASE_DEADLINE_MS;
  let before = cpuMs(server.pid);
  do {
    await sleep(QUIET_SAMPLE_MS);
    const after = cpuMs(server.pid);
    if (after - before <= QUIET_CPU_SHARE * QUIET_SAMPLE_MS) return;
    before = after;
  } while (nowMs() < deadline);
}

function progress(text) {
  process.stderr.write(`  ${text}\n`);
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
    const connect = await connectAndSubscribe(workers, sender, population, server);
    progress(`done: ${JSON.stringify(connect)}`);
    const presence = await presenceSettled(workers);
    progress(`presence announcements: ${JSON.stringify(presence)}`);
    await untilQuiet(server);
    await sleep(SETTLE_MS);
    const idleBytesPerConnection = (residentBytes(server.pid) - baseline) / settings.connections;
    progress('burst');
    const burstResult = await burst(workers, await senderFor('burst'), server);
    await untilQuiet(server);
    progress('steady rate');
    const latency = await steadyLatency(workers, await senderFor('steady rate'));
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
});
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
