// The phases of the realtime benchmark, shared by the runs that drive them (run.mjs, bench/cluster): the
// sender socket, connecting and subscribing the crowd, waiting out the presence stream, the burst and the
// steady rate. `serverCpuMs` answers the CPU time spent so far by whatever serves the sockets (one process,
// or the sum of several).
import { io } from 'socket.io-client';
import { nowMs, sleep } from './clock.mjs';
import { CROWD_CONVERSATION, ROOM_CONVERSATION, conversationsOf } from './population.mjs';

export const PHASE_DEADLINE_MS = 60_000;
const PROBE_INTERVAL_MS = 50;
export const SETTLE_MS = 2_000;
// The crowd's presence announcements (one per person to every socket) may take minutes to reach a large
// crowd hosted by one generator; later phases wait for them to stop, up to this long.
const PRESENCE_DEADLINE_MS = 300_000;
const QUIET_SAMPLE_MS = 500;
const QUIET_CPU_SHARE = 0.05;

export const all = (workers, type, args) => Promise.all(workers.map((w) => w.request(type, args)));

export function progress(text) {
  process.stderr.write(`  ${text}\n`);
}

async function generatorCpuMs(workers) {
  const usages = await all(workers, 'cpu');
  const own = process.cpuUsage();
  return [...usages, own].reduce((sum, { user, system }) => sum + (user + system) / 1000, 0);
}

export function connectSender(url, population) {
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

// Everyone connects at once to `url`; the sender then repeats a typing signal to the crowd's conversation
// until every socket has received one, which shows its subscription is in place.
export async function connectAndSubscribe(workers, sender, population, url) {
  const shares = workers.map(() => []);
  population.sockets.forEach(({ token, conversations }, index) => {
    shares[index % workers.length].push({ token, conversations });
  });
  const started = nowMs();
  const connected = await Promise.all(
    workers.map((worker, index) => worker.request('connect', { url, users: shares[index] })),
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

// `settings`: { burst, roomSize }.
export async function burst(workers, sender, settings, serverCpuMs) {
  await all(workers, 'reset');
  const cpuBefore = { server: serverCpuMs(), generator: await generatorCpuMs(workers) };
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
    serverCpuMs: serverCpuMs() - cpuBefore.server,
    generatorCpuMs: (await generatorCpuMs(workers)) - cpuBefore.generator,
  };
}

function percentile(sorted, fraction) {
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
}

// `settings`: { rate, latencySeconds }.
export async function steadyLatency(workers, sender, settings) {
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

// Waits (bounded) until the crowd has stopped receiving presence announcements; answers how many it got
// and how many of them a socket had already heard (the same person with the same status as its last one).
export async function presenceSettled(workers) {
  const deadline = nowMs() + PRESENCE_DEADLINE_MS;
  let received = -1;
  for (;;) {
    const counts = await all(workers, 'presence');
    const now = counts.reduce((sum, count) => sum + count.received, 0);
    const duplicates = counts.reduce((sum, count) => sum + count.duplicates, 0);
    if (now === received || nowMs() > deadline) {
      return { received: now, duplicates, settled: now === received };
    }
    received = now;
    await sleep(SETTLE_MS);
  }
}

// Waits (bounded) until the servers have stopped working off an earlier phase, so phases do not overlap.
export async function untilQuiet(serverCpuMs) {
  const deadline = nowMs() + PHASE_DEADLINE_MS;
  let before = serverCpuMs();
  do {
    await sleep(QUIET_SAMPLE_MS);
    const after = serverCpuMs();
    if (after - before <= QUIET_CPU_SHARE * QUIET_SAMPLE_MS) return;
    before = after;
  } while (nowMs() < deadline);
}
