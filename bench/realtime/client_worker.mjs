// One process of the load generator: holds a share of the subscriber sockets and stamps every "korvel:typing"
// they receive. Driven by run.mjs over the IPC channel; every wait is bounded by the driver's deadline.
import { io } from 'socket.io-client';
import { nowMs, sleep } from './clock.mjs';

const sockets = [];
const conversationsBySocket = [];
// Per conversation id, for each member socket (by socket index): the arrival times of its "korvel:typing".
let arrivals = new Map();
// Sockets the server closed after they had connected.
let dropped = 0;
// "korvel:presence" announcements received by all of this worker's sockets, and those that repeat the last
// one the same socket heard of the same person (same status and status line).
let presenceReceived = 0;
let presenceDuplicates = 0;

function arrivalsOf(conversationId) {
  if (!arrivals.has(conversationId)) {
    const members = new Map();
    conversationsBySocket.forEach((conversations, index) => {
      if (conversations.includes(conversationId)) members.set(index, []);
    });
    arrivals.set(conversationId, members);
  }
  return arrivals.get(conversationId);
}

function record(conversationId, index) {
  arrivalsOf(conversationId).get(index)?.push(nowMs());
}

function connectAll({ url, users }) {
  const started = nowMs();
  let settled = 0;
  let failed = 0;
  return new Promise((resolve) => {
    const settle = () => {
      settled += 1;
      if (settled === users.length) resolve({ started, connectedAt: nowMs(), failed });
    };
    for (const user of users) {
      const index = sockets.length;
      const socket = io(url, {
        forceNew: true,
        reconnection: false,
        transports: ['websocket'],
        timeout: 20_000,
        auth: { token: user.token },
      });
      sockets.push(socket);
      conversationsBySocket.push(user.conversations);
      socket.on('korvel:typing', (payload) => record(String(payload?.channelId), index));
      const heard = new Map(); // user id → the last status and status line this socket heard
      socket.on('korvel:presence', (payload) => {
        presenceReceived += 1;
        const state = `${payload?.status}\n${payload?.statusText}`;
        if (heard.get(payload?.userId) === state) presenceDuplicates += 1;
        else heard.set(payload?.userId, state);
      });
      socket.once('connect', () => {
        for (const conversationId of user.conversations)
          socket.emit('korvel:subscribe', conversationId);
        settle();
      });
      socket.on('disconnect', () => {
        dropped += 1;
      });
      socket.once('connect_error', () => {
        failed += 1;
        settle();
      });
    }
  });
}

// Waits until every socket holds `count` deliveries of the conversation, or the deadline passes.
async function awaitDeliveries({ conversationId, count, deadlineMs }) {
  const perSocket = [...arrivalsOf(conversationId).values()];
  const complete = () => perSocket.every((times) => times.length >= count);
  while (!complete() && nowMs() < deadlineMs) await sleep(5);
  const all = perSocket.flat();
  return {
    sockets: perSocket.length,
    dropped,
    complete: perSocket.filter((times) => times.length >= count).length,
    deliveries: all.length,
    firstAt: all.length ? Math.min(...perSocket.filter((t) => t.length).map((t) => t[0])) : null,
    lastAt: all.length ? Math.max(...perSocket.filter((t) => t.length).map((t) => t.at(-1))) : null,
    // When the slowest socket got its first delivery: how long until every socket was subscribed.
    lastFirstAt: perSocket.every((t) => t.length) ? Math.max(...perSocket.map((t) => t[0])) : null,
  };
}

// The k-th delivery on each socket is the k-th send: one WebSocket keeps the order and loses nothing.
function latencies({ conversationId, sendTimes }) {
  const result = [];
  let missing = 0;
  for (const times of arrivalsOf(conversationId).values()) {
    sendTimes.forEach((sent, k) => {
      if (k < times.length) result.push(times[k] - sent);
      else missing += 1;
    });
  }
  return { latencies: result, missing };
}

const handlers = {
  connect: connectAll,
  reset: () => {
    arrivals = new Map();
    return {};
  },
  await: awaitDeliveries,
  latencies,
  cpu: () => process.cpuUsage(),
  presence: () => ({ received: presenceReceived, duplicates: presenceDuplicates }),
  close: async () => {
    for (const socket of sockets) socket.disconnect();
    await sleep(50);
    return {};
  },
};

// The driver is gone (finished or interrupted): nothing left to measure.
process.on('disconnect', () => process.exit(0));

process.on('message', async ({ id, type, args }) => {
  const result = await handlers[type](args ?? {});
  process.send({ id, result });
  if (type === 'close') process.exit(0);
});
