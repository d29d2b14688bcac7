// Two service nodes on one database, sharing their realtime events through Redis.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { io } from 'socket.io-client';
import { startRedis } from './redis_process.mjs';
import { DEMO_PASSWORD, once, resetToken, signIn, startServer } from './server_process.mjs';

const WATCHER = 'admin@demo.korvel.test';
const VISITOR = 'bruno.costa@demo.korvel.test';
const PARTNER = 'juliana.souza@demo.korvel.test';

const LEASE_MS = 3000;

let redis;
let shared;
let database;
let folder;
let nodeA;
let nodeB;
let watcherToken;
let visitorToken;
let visitorId;
let partnerToken;
let directConversation;

before(async () => {
  redis = await startRedis();
  folder = mkdtempSync(join(tmpdir(), 'korvel-nodes-'));
  database = join(folder, 'korvel.db');
  // A short lease, so that a node killed below is taken for gone within the test's patience.
  shared = ['--redis', redis.address, '--node-lease', String(LEASE_MS)];
  nodeA = await startServer(['--seed', 'demo', '--demo-password', DEMO_PASSWORD, ...shared], {
    database,
  });
  nodeB = await startServer(shared, { database });
  watcherToken = await signIn(nodeA.url, WATCHER);
  visitorToken = await signIn(nodeA.url, VISITOR);
  const me = await fetch(`${nodeA.url}/api/korvel/me`, {
    headers: { Authorization: `Bearer ${visitorToken}` },
  });
  visitorId = (await me.json()).id;
  partnerToken = await signIn(nodeA.url, PARTNER);
  // The seeded direct conversation of the two, read from the database both nodes share.
  const [row] = JSON.parse(
    execFileSync(
      'sqlite3',
      [
        '-json',
        '-cmd',
        '.timeout 3000',
        database,
        `SELECT m.conversation_id AS id FROM conversation_members m JOIN users u ON u.id = m.user_id
         JOIN conversations c ON c.id = m.conversation_id
        WHERE c.type = 'dm' AND u.email IN ('${VISITOR}', '${PARTNER}')
        GROUP BY m.conversation_id HAVING count(*) = 2`,
      ],
      { encoding: 'utf8' },
    ),
  );
  directConversation = String(row.id);
});

after(async () => {
  await nodeA?.stop();
  await nodeB?.stop();
  await redis?.stop();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// `prepare` sees the socket before it connects, so no event is missed.
async function connect(node, token, prepare = () => {}) {
  const socket = io(node.url, {
    forceNew: true,
    reconnection: false,
    transports: ['websocket'],
    auth: { token },
  });
  prepare(socket);
  await once(socket, 'connect');
  return socket;
}

// Resolves with the visitor's presence changes this socket hears, in order.
function presenceLog(socket) {
  const seen = [];
  socket.on('korvel:presence', (change) => {
    if (change.userId === visitorId) seen.push(change.status);
  });
  return seen;
}

async function untilAsync(condition, what, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

const until = (condition, what, timeoutMs) => untilAsync(async () => condition(), what, timeoutMs);

// How many listed nodes have recorded the person as connected.
async function nodesHolding(userId) {
  const count = `local n = 0
    for _, node in ipairs(redis.call('SMEMBERS', KEYS[1])) do
      n = n + redis.call('SISMEMBER', 'korvel:presence:people:' .. node, ARGV[1])
    end
    return n`;
  return Number(await redis.command('EVAL', count, '1', 'korvel:presence:nodes', String(userId)));
}

// The visitor comes online on `node` and, once told so, leaves again.
async function visit(node) {
  let ownChanges;
  const visitor = await connect(node, visitorToken, (socket) => {
    ownChanges = presenceLog(socket);
  });
  await until(() => ownChanges.includes('available'), 'the visitor to come online');
  visitor.disconnect();
}

// Runs `check` with a watcher on each node and what each has heard of the visitor.
async function withWatchers(check) {
  const onA = await connect(nodeA, watcherToken);
  const onB = await connect(nodeB, watcherToken);
  try {
    await check({ heardOnA: presenceLog(onA), heardOnB: presenceLog(onB) });
  } finally {
    onA.disconnect();
    onB.disconnect();
  }
}

describe('presence across nodes', () => {
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  it('keeps a person connected to two nodes online until the last connection goes', () =>
    withWatchers(async ({ heardOnA, heardOnB }) => {
      const onA = await connect(nodeA, visitorToken);
      const onB = await connect(nodeB, visitorToken);
      try {
        await until(() => heardOnA.includes('available'), 'the visitor to come online');
        // Each node records its connection shortly after the handshake; leaving A before B has would
        // rightly show the visitor offline for a moment.
        await untilAsync(async () => (await nodesHolding(visitorId)) === 2, 'both nodes to record');
        onA.disconnect();
        await sleep(1000);
        assert.deepEqual(heardOnA, ['available']);
        assert.deepEqual(heardOnB, ['available']);
        onB.disconnect();
        await until(() => heardOnA.includes('offline') && heardOnB.includes('offline'), 'offline');
        assert.deepEqual(heardOnA, ['available', 'offline']);
      } finally {
        onA.close();
        onB.close();
      }
    }));

  it('shows the people of a node killed without a goodbye offline once its lease runs out', () =>
    withWatchers(async ({ heardOnA }) => {
      const doomed = await startServer(shared, { database });
      const visitor = await connect(doomed, visitorToken);
      const onA = await connect(nodeA, visitorToken);
      try {
        await until(() => heardOnA.includes('available'), 'the visitor to come online');
        // Still connected on A: the dead node's going changes nothing.
        await doomed.stop('SIGKILL');
        await sleep(LEASE_MS * 2);
        assert.deepEqual(heardOnA, ['available']);
      } finally {
        visitor.close();
      }

      const other = await startServer(shared, { database });
      try {
        const alone = await connect(other, visitorToken);
        // The new node records its connection shortly after the handshake; leaving A before that would
        // rightly show the visitor offline for a moment.
        await untilAsync(
          async () => (await nodesHolding(visitorId)) === 2,
          'the new node to record',
        );
        onA.disconnect();
        await sleep(500);
        assert.deepEqual(heardOnA, ['available'], 'still connected on the new node');
        await other.stop('SIGKILL');
        alone.close();
        await until(() => heardOnA.includes('offline'), 'the lease to run out', LEASE_MS * 4);
        assert.deepEqual(heardOnA, ['available', 'offline']);
      } finally {
        await other.stop('SIGKILL');
      }
    }));
});

describe('events across nodes through Redis', () => {
  it('relays to a room across nodes, leaving out only the sending socket', async () => {
    const sender = await connect(nodeA, visitorToken);
    const senderElsewhere = await connect(nodeB, visitorToken);
    const partner = await connect(nodeB, partnerToken);
    const typing = new Map([sender, senderElsewhere, partner].map((socket) => [socket, []]));
    for (const [socket, seen] of typing)
      socket.on('korvel:typing', (payload) => seen.push(payload));
    try {
      sender.emit('korvel:typing', directConversation);
      await until(() => typing.get(partner).length > 0, 'the typing relay');
      await until(() => typing.get(senderElsewhere).length > 0, "the sender's other socket");
      assert.equal(typing.get(partner)[0].channelId, directConversation);
      assert.equal(typing.get(partner)[0].userId, visitorId);
      assert.deepEqual(typing.get(sender), []);
    } finally {
      for (const socket of typing.keys()) socket.disconnect();
    }
  });

  it('delivers an event published on one node once to the sockets of both', () =>
    withWatchers(async ({ heardOnA, heardOnB }) => {
      await visit(nodeA);
      for (const heard of [heardOnA, heardOnB]) {
        await until(() => heard.length >= 2, 'the visit');
      }
      // Nothing arrives twice: the node's own frames coming back from Redis are skipped.
      await new Promise((resolve) => setTimeout(resolve, 200));
      assert.deepEqual(heardOnA, ['available', 'offline']);
      assert.deepEqual(heardOnB, ['available', 'offline']);
    }));

  it('keeps serving local sockets while Redis is away and shares again once it is back', () =>
    withWatchers(async ({ heardOnA, heardOnB }) => {
      const port = redis.address.split(':')[1];
      await redis.stop();
      await visit(nodeA);
      await until(() => heardOnA.length >= 2, 'the local visit');
      assert.deepEqual(heardOnB, []);

      redis = await startRedis(Number(port));
      // Each node reconnects after its back-off, and a frame sent on a connection not yet known dead is
      // lost: visit until node B hears of it.
      const deadline = Date.now() + 15000;
      while (!heardOnB.includes('available')) {
        assert.ok(Date.now() < deadline, 'node B never heard node A again');
        await visit(nodeA);
        await new Promise((resolve) => setTimeout(resolve, 250));
      }
    }));
});

describe('a password reset across nodes', () => {
  it("closes the account's sockets on every node", async () => {
    const person = 'lucas.oliveira@demo.korvel.test';
    const token = await signIn(nodeA.url, person);
    const bystander = await connect(nodeB, partnerToken);
    const sockets = [await connect(nodeA, token), await connect(nodeB, token)];
    try {
      const closed = sockets.map((socket) => once(socket, 'disconnect'));
      const post = (path, body) =>
        fetch(`${nodeA.url}${path}`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(body),
        });
      assert.equal(
        (await post('/api/membership/auth/forgot-password', { email: person })).status,
        200,
      );
      const password = 'uma-senha-nova-longa';
      const reset = await post('/api/membership/auth/reset-password', {
        token: await resetToken(join(folder, 'outbox'), person),
        password,
        confirmation: password,
      });
      assert.equal(reset.status, 200);
      for (const [reason] of await Promise.all(closed))
        assert.equal(reason, 'io server disconnect');
      assert.ok(bystander.connected, 'another account keeps its socket');
    } finally {
      for (const socket of [...sockets, bystander]) socket.close();
    }
  });
});

describe('presence after Redis comes back empty', () => {
  // What the shared database shows of the visitor.
  async function shown() {
    const response = await fetch(`${nodeA.url}/api/korvel/users`, {
      headers: { Authorization: `Bearer ${watcherToken}` },
    });
    return (await response.json()).find((user) => user.id === visitorId).presence;
  }

  it('takes no connection for none until every node has listed itself again', async () => {
    const onA = await connect(nodeA, visitorToken);
    const onB = await connect(nodeB, visitorToken);
    try {
      await untilAsync(async () => (await nodesHolding(visitorId)) === 2, 'both nodes to record');
      await untilAsync(async () => (await shown()) === 'available', 'the visitor online');
      const port = Number(redis.address.split(':')[1]);
      await redis.stop();
      redis = await startRedis(port);
      // Node A finds Redis empty before node B has listed itself again.
      onA.disconnect();
      const watchUntil = Date.now() + LEASE_MS * 1.5;
      while (Date.now() < watchUntil) {
        assert.equal(await shown(), 'available', 'still connected on node B');
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      onB.disconnect();
      await untilAsync(async () => (await shown()) === 'offline', 'offline', LEASE_MS * 4);
    } finally {
      onA.close();
      onB.close();
    }
  });
});
