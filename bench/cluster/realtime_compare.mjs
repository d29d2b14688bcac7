// Realtime on one node, then on two nodes sharing Redis behind HAProxy: the realtime benchmark's phases
// (connect and subscribe, the presence stream waited out, the burst) on the same population. The two-node
// cluster takes the subscribers through the balancer, which spreads them over both nodes, and the sender
// straight on node a, so every delivery to a socket on node b crosses through Redis.
import { rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { sleep } from '../realtime/clock.mjs';
import {
  SETTLE_MS,
  burst,
  connectAndSubscribe,
  connectSender,
  presenceSettled,
  progress,
  untilQuiet,
  all,
} from '../realtime/phases.mjs';
import { cpuMs } from '../realtime/server_process.mjs';
import { prepareKorvelDatabase } from '../realtime/setup_korvel.mjs';
import { acceptedConnections } from './proc.mjs';
import { startBalancer, startNode, startRedis } from './services.mjs';

const sum = (values) => values.reduce((total, value) => total + value, 0);
const spent = (before, after) => (before === null ? null : after - before);
const portOf = (url) => Number(new URL(url).port);

// A deployment to measure: where subscribers and the sender connect, the nodes and the balancer (if any).
function deployment(nodes, balancer) {
  return {
    subscriberUrl: balancer ? balancer.url : nodes.a.url,
    senderUrl: nodes.a.url,
    nodesCpuMs: () => sum(Object.values(nodes).map((node) => cpuMs(node.pid))),
    // null with no balancer in front
    balancerCpuMs: () => (balancer ? cpuMs(balancer.pid) : null),
    // The sender is one of node a's connections; the balancer's health checks may add a passing one.
    spread: () =>
      Object.fromEntries(
        Object.entries(nodes).map(([name, node]) => [name, acceptedConnections(portOf(node.url))]),
      ),
  };
}

async function database(context, name) {
  const file = join(context.folder, `${name}.db`);
  rmSync(file, { force: true });
  await prepareKorvelDatabase(context.korvel, file, context.population);
  return file;
}

async function oneNode(context) {
  const node = context.resources.hold(
    await startNode(context.korvel, await database(context, 'one')),
  );
  return deployment({ a: node }, null);
}

// Both nodes on one SQLite file, sharing realtime events through Redis.
async function twoNodes(context) {
  const { resources, korvel } = context;
  const file = await database(context, 'two');
  const redis = resources.hold(await startRedis());
  const shared = ['--redis', redis.address];
  const nodes = {
    a: resources.hold(await startNode(korvel, file, ['--node-name', 'a', ...shared])),
    b: resources.hold(await startNode(korvel, file, ['--node-name', 'b', ...shared])),
  };
  const balancer = resources.hold(await startBalancer(context.folder, nodes));
  return deployment(nodes, balancer);
}

async function measure(context, target) {
  const { population, settings } = context;
  const loadBefore = loadavg()[0];
  const workers = context.startWorkers();
  try {
    await sleep(SETTLE_MS);
    let sender = await connectSender(target.senderUrl, population);
    progress('connecting and subscribing');
    const before = { nodes: target.nodesCpuMs(), balancer: target.balancerCpuMs() };
    const connect = await connectAndSubscribe(workers, sender, population, target.subscriberUrl);
    const connectCpu = {
      nodesMs: target.nodesCpuMs() - before.nodes,
      balancerMs: spent(before.balancer, target.balancerCpuMs()),
    };
    const spread = target.spread();
    progress(`done: ${JSON.stringify({ ...connect, spread })}`);
    const presence = await presenceSettled(workers);
    progress(`presence announcements: ${JSON.stringify(presence)}`);
    await untilQuiet(target.nodesCpuMs);
    if (!sender.connected) {
      progress('reconnecting the sender for the burst');
      sender = await connectSender(target.senderUrl, population);
    }
    progress('burst');
    const balancerBefore = target.balancerCpuMs();
    const burstResult = await burst(workers, sender, settings, target.nodesCpuMs);
    burstResult.balancerCpuMs = spent(balancerBefore, target.balancerCpuMs());
    sender.disconnect();
    return { loadBefore, connect, connectCpu, spread, presence, burst: burstResult };
  } finally {
    // A worker that died has failed its requests already; the servers must still be stopped.
    await all(workers, 'close').catch((error) => progress(error.message));
  }
}

// `context`: { korvel, folder, population, settings, resources, startWorkers }.
export async function compareRealtime(context) {
  const results = [];
  for (const [name, start] of [
    ['one node', oneNode],
    ['two nodes', twoNodes],
  ]) {
    process.stderr.write(`realtime, ${name}...\n`);
    const target = await start(context);
    try {
      results.push({ name, ...(await measure(context, target)) });
    } finally {
      await context.resources.releaseAll();
    }
  }
  return results;
}
